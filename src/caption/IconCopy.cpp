#include "caption/IconCopy.h"

HICON TIconCopy::Get(HICON source, int width, int height)
{
    if (FCopy && source == FSource && width == FWidth && height == FHeight) return FCopy;
    Clear();
    FCopy = static_cast<HICON>(CopyImage(source, IMAGE_ICON, width, height, LR_COPYFROMRESOURCE));
    FSource = source;
    FWidth = width;
    FHeight = height;
    return FCopy;
}

void TIconCopy::Clear()
{
    if (FCopy) DestroyIcon(FCopy);
    FCopy = nullptr;
}
