#include "classlib/CustomControl.h"

void TCustomControl::PaintWindow(HDC dc)
{
    TCanvasLease lease(FCanvas, dc);
    FCanvas.SetFont(Font());
    FCanvas.Brush()->SetColor(Color());
    Paint();
}
