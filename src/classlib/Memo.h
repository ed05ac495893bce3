// TMemo: a read-only text view over a line store, built for a transcript that grows by a line
// after every message the program handles. It looks and answers like the platform's read-only
// multi-line edit control, which cannot carry such a transcript: each append there costs
// milliseconds and grows with the text. Here an append is constant time and costs no call to the
// platform; the screen catches up a few times a second.
#pragma once

#include <vector>

#include "classlib/MemoLayout.h"
#include "classlib/MemoLines.h"
#include "classlib/MemoSelection.h"
#include "classlib/Published.h"
#include "classlib/WinControl.h"

// Where a scroll bar's thumb is drawn, in pixels along its track.
struct TThumbPlace {
    int Start = -1;
    int Length = -1;
    bool operator!=(const TThumbPlace& o) const { return Start != o.Start || Length != o.Length; }
};

enum TScrollStyle { ssNone, ssHorizontal, ssVertical, ssBoth };
inline const TIdentMap ScrollStyleNames{"ssNone", "ssHorizontal", "ssVertical", "ssBoth"};

class TMemo : public TWinControl {
public:
    explicit TMemo(TComponent* AOwner);
    String ClassName() const override { return "TMemo"; }
    static const TPropList& Published();

    TStrings* Lines() { return &FLines; }
    // The text is never edited here; the flag is kept for the stored description.
    bool ReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool value) { FReadOnly = value; }
    // A horizontal bar only scrolls when lines do not wrap.
    TScrollStyle ScrollBars() const { return FScrollBars; }
    void SetScrollBars(TScrollStyle value);
    bool WordWrap() const { return FWordWrap; }
    void SetWordWrap(bool value);

    void SelectAll();
    String SelText() const { return FSelection.Text(FLines); }
    // CR LF between lines, as CF_TEXT; nothing happens when nothing is selected.
    void CopyToClipboard();

    // The display rows (lines, or their parts when wrapping) and which of them are in view.
    const TMemoLayout& Layout() const { return FLayout; }
    int TopRow() const { return FTopRow; }
    void SetTopRow(int row);
    // Rows that fit whole in the window.
    int VisibleRowCount() const { return FVisibleRows; }

    void WndProc(TMessage& Message) override;

protected:
    void CreateParams(TCreateParams& Params) override;
    void PaintWindow(HDC dc) override;
    void EraseBackground(HDC) override {}
    void KeyDown(WORD& Key, TShiftState Shift) override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseMove(TShiftState Shift, int X, int Y) override;
    bool MouseWheel(TShiftState Shift, int WheelDelta, POINT MousePos) override;
    void VScroll(int ScrollCode, int Pos) override;
    void DoEnter() override;
    void DoExit() override;
    void Resize() override;
    void FontChanged() override;

private:
    void WMCreate(TMessage& m);
    void WMTimer(TMessage& m);
    void WMHScroll(TMessage& m);
    void WMGetText(TMessage& m);
    void WMGetObject(TMessage& m);
    void WMGetTextLength(TMessage& m);
    void WMGetDlgCode(TMessage& m);
    void WMSetCursor(TMessage& m);

    void LinesAdded(int first);
    void LinesCleared();
    // Lays out every line again in a font and a width, keeping the top line in view.
    void Relayout(const TTextMeasure& measure, int wrapWidth);
    // Lines arrive in bursts: the screen catches up on a timer.
    void ScheduleRefresh();
    // Brings scroll bars, caret and window up to date with the model.
    void Refresh();
    void UpdateScrollBars();
    void UpdateScrollBar(int bar, int count, int page, int pos, TThumbPlace& drawn);
    void UpdateCaret();

    int Margin() const { return FAveCharWidth / 2; }
    int TextWidth() const;  // the width rows wrap at; 0 when they do not
    int MaxTopRow() const;
    int MaxLeftX() const;
    void ScrollTo(int row);  // without repainting
    void SetLeftX(int x);
    int ScrollTarget(int bar, int code, int current, int line, int page);

    int LineLength(int line) const;
    TMemoPos TextEnd() const { return {FLines.Count(), 0}; }
    TMemoPos PosAtPoint(int x, int y) const;
    TMemoPos KeyTarget(WORD key, bool ctrl) const;
    // Up and down keep the caret's goal column; other moves set it.
    void MoveCaret(TMemoPos pos, bool extend, bool keepGoalX = false);
    void ScrollToCaret();
    void SelectWordAt(TMemoPos pos);
    void PaintRow(HDC dc, int row, int y, int clientWidth, bool showSelection);

    TMemoLines FLines;
    TMemoLayout FLayout{FLines};
    TMemoSelection FSelection;
    bool FReadOnly = false;
    TScrollStyle FScrollBars = ssNone;
    bool FWordWrap = true;

    int FRowHeight = 1;
    int FAveCharWidth = 1;
    int FVisibleRows = 0;
    int FTopRow = 0;
    int FLeftX = 0;            // pixels scrolled off the left when lines do not wrap
    bool FFollowEnd = true;    // the view is at the end and stays there as lines arrive
    int FGoalX = 0;            // where up and down keep the caret
    int FWheelDelta = 0;       // wheel turns not yet worth a row
    bool FRefreshPending = false;
    TThumbPlace FVertThumb, FHorzThumb;  // as last drawn

    // One row as drawn: its characters (tabs as blanks) and their advances.
    std::vector<char> FRowChars;
    std::vector<INT> FRowDx;
};
