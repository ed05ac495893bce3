// The memo's selection: the place where it was started (the anchor) and the caret, which moves.
#pragma once

#include "classlib/Classes.h"
#include "classlib/MemoLayout.h"

class TMemoSelection {
public:
    TMemoPos Anchor() const { return FAnchor; }
    TMemoPos Caret() const { return FCaret; }
    TMemoPos Start() const { return FCaret < FAnchor ? FCaret : FAnchor; }
    TMemoPos End() const { return FCaret < FAnchor ? FAnchor : FCaret; }
    bool Empty() const { return FAnchor == FCaret; }

    // Moves the caret; the anchor stays when extending, else it comes along.
    void MoveTo(TMemoPos pos, bool extend);
    void Select(TMemoPos anchor, TMemoPos caret);

    // The selected characters, lines separated by CR LF. `lines` holds every line the
    // positions refer to, but for the empty line after its last.
    String Text(const TStrings& lines) const;

private:
    TMemoPos FAnchor;
    TMemoPos FCaret;
};
