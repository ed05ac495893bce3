#include "classlib/Memo.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "classlib/DeviceContexts.h"

namespace {

const UINT_PTR RefreshTimer = 1;
// Lines that arrive show at most this often (ms), so a burst costs a few repaints a second.
const UINT RefreshInterval = 100;

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// Where a scroll bar's thumb is drawn along a track of `track` pixels; none when the whole
// range fits in a page.
TThumbPlace ThumbPlace(int track, int count, int page, int pos)
{
    if (count <= page || track <= 0) return {0, 0};
    const long long length = std::max(1LL * track * page / count, 1LL);
    return {static_cast<int>((track - length) * pos / (count - page)), static_cast<int>(length)};
}

int FloorDiv(int a, int b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

// The clipboard, open for one scope.
class TOpenClipboard {
public:
    explicit TOpenClipboard(HWND owner)
    {
        if (!OpenClipboard(owner)) throw Exception("Cannot open clipboard");
    }
    ~TOpenClipboard() { CloseClipboard(); }
    TOpenClipboard(const TOpenClipboard&) = delete;
    TOpenClipboard& operator=(const TOpenClipboard&) = delete;
};

}  // namespace

TMemo::TMemo(TComponent* AOwner) : TWinControl(AOwner)
{
    FLines.OnAdded = TMethod<void(int)>::Of<&TMemo::LinesAdded>(this);
    FLines.OnCleared = TMethod<void()>::Of<&TMemo::LinesCleared>(this);
    FCaptureMouse = true;
    SetBounds(0, 0, 185, 89);
    SetColor(clWindow);
    SetTabStop(true);
    FontChanged();
}

const TPropList& TMemo::Published()
{
    static const TPropList list(TWinControl::Published(), {
        Property("Align", &TMemo::Align, &TMemo::SetAlign, AlignNames),
        Property("Color", &TMemo::Color, &TMemo::SetColor, ColorNames),
        Property("Enabled", &TMemo::Enabled, &TMemo::SetEnabled),
        Property("Font", &TMemo::Font),
        Property("Lines", &TMemo::Lines),
        Property("ParentFont", &TMemo::ParentFont, &TMemo::SetParentFont),
        Property("ReadOnly", &TMemo::ReadOnly, &TMemo::SetReadOnly),
        Property("ScrollBars", &TMemo::ScrollBars, &TMemo::SetScrollBars, ScrollStyleNames),
        Property("TabOrder", &TMemo::TabOrder, &TMemo::SetTabOrder),
        Property("TabStop", &TMemo::TabStop, &TMemo::SetTabStop),
        Property("Visible", &TMemo::Visible, &TMemo::SetVisible),
        Property("WordWrap", &TMemo::WordWrap, &TMemo::SetWordWrap),
    });
    return list;
}

void TMemo::CreateParams(TCreateParams& p)
{
    TWinControl::CreateParams(p);
    p.ExStyle |= WS_EX_CLIENTEDGE;
    if (FScrollBars == ssVertical || FScrollBars == ssBoth) p.Style |= WS_VSCROLL;
    if (FScrollBars == ssHorizontal || FScrollBars == ssBoth) p.Style |= WS_HSCROLL;
}

void TMemo::WndProc(TMessage& m)
{
    switch (m.Msg) {
    case WM_CREATE: return WMCreate(m);
    case WM_TIMER: return WMTimer(m);
    case WM_HSCROLL: return WMHScroll(m);
    case WM_GETDLGCODE: return WMGetDlgCode(m);
    case WM_COPY: return CopyToClipboard();
    case WM_GETTEXT: return WMGetText(m);
    case WM_GETTEXTLENGTH: return WMGetTextLength(m);
    case WM_SETCURSOR: return WMSetCursor(m);
    default: return TWinControl::WndProc(m);
    }
}

void TMemo::WMCreate(TMessage& m)
{
    FRefreshPending = false;
    FVertThumb = FHorzThumb = TThumbPlace();
    TWinControl::WndProc(m);
}

void TMemo::WMTimer(TMessage& m)
{
    if (m.WParam != RefreshTimer) return TWinControl::WndProc(m);
    KillTimer(Handle(), RefreshTimer);
    FRefreshPending = false;
    Refresh();
}

void TMemo::WMHScroll(TMessage& m)
{
    if (m.LParam) return TWinControl::WndProc(m);
    SetLeftX(ScrollTarget(SB_HORZ, LOWORD(m.WParam), FLeftX, FAveCharWidth, std::max(ClientWidth() - 2 * Margin(), 1)));
    Refresh();
}

// Tools and screen readers read the transcript as they read an edit control: every line
// followed by CR LF.
void TMemo::WMGetText(TMessage& m)
{
    size_t room = m.WParam;
    char* buffer = reinterpret_cast<char*>(m.LParam);
    if (room == 0 || !buffer) {
        m.Result = 0;
        return;
    }
    String text = FLines.Text();
    size_t count = std::min(text.size(), room - 1);
    text.copy(buffer, count);
    buffer[count] = '\0';
    m.Result = static_cast<LRESULT>(count);
}

void TMemo::WMGetTextLength(TMessage& m)
{
    size_t length = 0;
    for (int i = 0; i < FLines.Count(); ++i) length += FLines[i].size() + 2;
    m.Result = static_cast<LRESULT>(length);
}

void TMemo::WMGetDlgCode(TMessage& m)
{
    // The arrow keys move the caret rather than the focus.
    m.Result = DLGC_WANTARROWS | DLGC_WANTCHARS;
}

void TMemo::WMSetCursor(TMessage& m)
{
    if (LOWORD(m.LParam) != HTCLIENT) return TWinControl::WndProc(m);
    ::SetCursor(LoadCursorA(nullptr, MAKEINTRESOURCEA(32513)));  // IDC_IBEAM
    m.Result = TRUE;
}

void TMemo::SetScrollBars(TScrollStyle value)
{
    FScrollBars = value;
    if (!HandleAllocated()) return;
    ShowScrollBar(Handle(), SB_VERT, value == ssVertical || value == ssBoth);
    ShowScrollBar(Handle(), SB_HORZ, value == ssHorizontal || value == ssBoth);
    Refresh();
}

void TMemo::SetWordWrap(bool value)
{
    FWordWrap = value;
    FLeftX = 0;
    Relayout(FLayout.Measure(), TextWidth());
}

void TMemo::FontChanged()
{
    TWinControl::FontChanged();
    TFontDC dc(Font()->Handle());
    TEXTMETRICA tm;
    GetTextMetricsA(dc.Handle(), &tm);
    INT widths[256];
    GetCharWidth32A(dc.Handle(), 0, 255, widths);
    TTextMeasure::TWidths table;
    std::copy(std::begin(widths), std::end(widths), table.begin());
    FRowHeight = std::max<int>(tm.tmHeight, 1);
    FAveCharWidth = std::max<int>(tm.tmAveCharWidth, 1);
    FVisibleRows = ClientHeight() / FRowHeight;
    // As the edit control: tab stops every 32 dialog units, a margin of half a character.
    Relayout(TTextMeasure(table, 8 * FAveCharWidth), TextWidth());
    if (Focused()) {
        DestroyCaret();
        DoEnter();
    }
}

void TMemo::Resize()
{
    FVisibleRows = ClientHeight() / FRowHeight;
    if (TextWidth() != FLayout.WrapWidth()) return Relayout(FLayout.Measure(), TextWidth());
    ScrollTo(FFollowEnd ? INT_MAX : FTopRow);
    SetLeftX(FLeftX);
    Refresh();
}

int TMemo::TextWidth() const
{
    if (!FWordWrap || !HandleAllocated()) return 0;
    return std::max(ClientWidth() - 2 * Margin(), 0);
}

void TMemo::Relayout(const TTextMeasure& measure, int wrapWidth)
{
    const TMemoRow top = FLayout.Row(FTopRow);
    FLayout.Format(measure, wrapWidth);
    ScrollTo(FFollowEnd ? INT_MAX : FLayout.RowOf({top.Line, top.Start}));
    Refresh();
}

void TMemo::LinesAdded(int first)
{
    const bool caretAtEnd = FSelection.Empty() && FSelection.Caret() == TMemoPos{first, 0};
    FLayout.Update();
    if (caretAtEnd) FSelection.MoveTo(TextEnd(), false);
    if (FFollowEnd) FTopRow = MaxTopRow();
    ScheduleRefresh();
}

void TMemo::LinesCleared()
{
    FLayout.Update();
    FSelection = TMemoSelection();
    FTopRow = 0;
    FLeftX = 0;
    FFollowEnd = true;
    Refresh();
}

void TMemo::ScheduleRefresh()
{
    if (FRefreshPending || !HandleAllocated()) return;
    if (SetTimer(Handle(), RefreshTimer, RefreshInterval, nullptr)) FRefreshPending = true;
    else Refresh();
}

void TMemo::Refresh()
{
    if (!HandleAllocated()) return;
    UpdateScrollBars();
    UpdateCaret();
    Invalidate();
}

int TMemo::MaxTopRow() const
{
    return std::max(FLayout.RowCount() - std::max(FVisibleRows, 1), 0);
}

void TMemo::ScrollTo(int row)
{
    FTopRow = std::clamp(row, 0, MaxTopRow());
    FFollowEnd = FTopRow == MaxTopRow();
}

void TMemo::SetTopRow(int row)
{
    ScrollTo(row);
    Refresh();
}

int TMemo::MaxLeftX() const
{
    return std::max(FLayout.MaxWidth() + 2 * Margin() - ClientWidth(), 0);
}

void TMemo::SetLeftX(int x)
{
    FLeftX = std::clamp(x, 0, MaxLeftX());
}

void TMemo::UpdateScrollBars()
{
    if (FScrollBars == ssVertical || FScrollBars == ssBoth)
        UpdateScrollBar(SB_VERT, FLayout.RowCount(), std::max(FVisibleRows, 1), FTopRow, FVertThumb);
    if (FScrollBars == ssHorizontal || FScrollBars == ssBoth)
        UpdateScrollBar(SB_HORZ, FLayout.MaxWidth() + 2 * Margin(), ClientWidth(), FLeftX, FHorzThumb);
}

void TMemo::UpdateScrollBar(int bar, int count, int page, int pos, TThumbPlace& drawn)
{
    SCROLLINFO si = {};
    si.cbSize = sizeof si;
    si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS | SIF_DISABLENOSCROLL;
    si.nMax = count - 1;
    si.nPage = page;
    si.nPos = pos;
    const int track = bar == SB_VERT ? ClientHeight() - 2 * GetSystemMetrics(SM_CYVSCROLL)
                                     : ClientWidth() - 2 * GetSystemMetrics(SM_CXHSCROLL);
    const TThumbPlace place = ThumbPlace(track, count, page, pos);
    // Redrawing a bar costs more than everything else the memo does while lines stream in,
    // and the thumb of a long transcript seldom moves by a pixel: the bar is told every
    // change but redrawn only when its thumb moves.
    SetScrollInfo(Handle(), bar, &si, place != drawn);
    drawn = place;
}

int TMemo::ScrollTarget(int bar, int code, int current, int line, int page)
{
    switch (code) {
    case SB_LINEUP: return current - line;
    case SB_LINEDOWN: return current + line;
    case SB_PAGEUP: return current - page;
    case SB_PAGEDOWN: return current + page;
    case SB_TOP: return 0;
    case SB_BOTTOM: return INT_MAX;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: {
        // The message carries only 16 bits of the thumb's place; the bar holds all of them.
        SCROLLINFO si = {};
        si.cbSize = sizeof si;
        si.fMask = SIF_TRACKPOS;
        GetScrollInfo(Handle(), bar, &si);
        return si.nTrackPos;
    }
    default: return current;
    }
}

void TMemo::VScroll(int code, int)
{
    SetTopRow(ScrollTarget(SB_VERT, code, FTopRow, 1, std::max(FVisibleRows, 1)));
}

bool TMemo::MouseWheel(TShiftState, int delta, POINT)
{
    UINT lines = 3;
    SystemParametersInfoA(SPI_GETWHEELSCROLLLINES, 0, &lines, 0);
    const int step = lines == WHEEL_PAGESCROLL ? std::max(FVisibleRows, 1) : static_cast<int>(lines);
    FWheelDelta += delta;
    const int notches = FWheelDelta / WHEEL_DELTA;
    FWheelDelta %= WHEEL_DELTA;
    if (notches) SetTopRow(FTopRow - notches * step);
    return true;
}

int TMemo::LineLength(int line) const
{
    return static_cast<int>(FLayout.LineText(line).size());
}

TMemoPos TMemo::KeyTarget(WORD key, bool ctrl) const
{
    const TMemoPos caret = FSelection.Caret();
    const int row = FLayout.RowOf(caret);
    const int last = FLayout.RowCount() - 1;
    const int page = std::max(FVisibleRows, 1);
    switch (key) {
    case VK_LEFT:
        if (caret.Offset > 0) return {caret.Line, caret.Offset - 1};
        return caret.Line > 0 ? TMemoPos{caret.Line - 1, LineLength(caret.Line - 1)} : caret;
    case VK_RIGHT:
        if (caret.Offset < LineLength(caret.Line)) return {caret.Line, caret.Offset + 1};
        return caret.Line < FLines.Count() ? TMemoPos{caret.Line + 1, 0} : caret;
    case VK_UP: return FLayout.PosAt(std::max(row - 1, 0), FGoalX);
    case VK_DOWN: return FLayout.PosAt(std::min(row + 1, last), FGoalX);
    case VK_PRIOR: return FLayout.PosAt(std::max(row - page, 0), FGoalX);
    case VK_NEXT: return FLayout.PosAt(std::min(row + page, last), FGoalX);
    case VK_HOME: return ctrl ? TMemoPos{} : FLayout.PosAt(row, INT_MIN / 2);
    case VK_END: return ctrl ? TextEnd() : FLayout.PosAt(row, INT_MAX / 2);
    default: return caret;
    }
}

void TMemo::KeyDown(WORD& key, TShiftState shift)
{
    const bool ctrl = shift.Contains(ssCtrl);
    if (ctrl && key == 'A') {
        SelectAll();
    } else if (ctrl && (key == 'C' || key == VK_INSERT)) {
        CopyToClipboard();
    } else if (key == VK_PRIOR || key == VK_NEXT) {
        // A page key moves the view by a page and the caret with it.
        const int page = std::max(FVisibleRows, 1);
        const TMemoPos target = KeyTarget(key, ctrl);
        ScrollTo(FTopRow + (key == VK_NEXT ? page : -page));
        MoveCaret(target, shift.Contains(ssShift), true);
    } else if (key == VK_UP || key == VK_DOWN) {
        MoveCaret(KeyTarget(key, ctrl), shift.Contains(ssShift), true);
    } else if (key == VK_LEFT || key == VK_RIGHT || key == VK_HOME || key == VK_END) {
        MoveCaret(KeyTarget(key, ctrl), shift.Contains(ssShift));
    } else {
        return;
    }
    key = 0;
}

void TMemo::MoveCaret(TMemoPos pos, bool extend, bool keepGoalX)
{
    FSelection.MoveTo(pos, extend);
    if (!keepGoalX) FGoalX = FLayout.XOf(pos);
    ScrollToCaret();
    Refresh();
}

void TMemo::ScrollToCaret()
{
    const int row = FLayout.RowOf(FSelection.Caret());
    const int page = std::max(FVisibleRows, 1);
    if (row < FTopRow) ScrollTo(row);
    else if (row >= FTopRow + page) ScrollTo(row - page + 1);
    if (FLayout.WrapWidth() > 0 || !HandleAllocated()) return;
    // Without wrapping, the caret drags the view sideways a quarter of its width at a time.
    const int x = FLayout.XOf(FSelection.Caret());
    const int width = std::max(ClientWidth() - 2 * Margin(), 1);
    if (x < FLeftX) SetLeftX(x - width / 4);
    else if (x > FLeftX + width) SetLeftX(x - width + width / 4);
}

TMemoPos TMemo::PosAtPoint(int x, int y) const
{
    const int row = std::clamp(FTopRow + FloorDiv(y, FRowHeight), 0, FLayout.RowCount() - 1);
    return FLayout.PosAt(row, x - Margin() + FLeftX);
}

void TMemo::MouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    if (button != mbLeft) return;
    if (!Focused() && CanFocus()) SetFocus();
    const TMemoPos pos = PosAtPoint(x, y);
    if (shift.Contains(ssDouble)) SelectWordAt(pos);
    else MoveCaret(pos, shift.Contains(ssShift));
}

void TMemo::MouseMove(TShiftState shift, int x, int y)
{
    // Dragging above or below the window pulls the rows it points at into view.
    if (shift.Contains(ssLeft) && MouseCapture()) MoveCaret(PosAtPoint(x, y), true);
}

void TMemo::SelectWordAt(TMemoPos pos)
{
    const String& text = FLayout.LineText(pos.Line);
    const int length = static_cast<int>(text.size());
    // A double click takes the run of word characters, or of blanks, that it falls in.
    const bool blank = pos.Offset < length ? IsBlank(text[pos.Offset]) : pos.Offset > 0 && IsBlank(text[pos.Offset - 1]);
    int start = pos.Offset, end = pos.Offset;
    while (start > 0 && IsBlank(text[start - 1]) == blank) --start;
    while (end < length && IsBlank(text[end]) == blank) ++end;
    FSelection.Select({pos.Line, start}, {pos.Line, end});
    FGoalX = FLayout.XOf(FSelection.Caret());
    ScrollToCaret();
    Refresh();
}

void TMemo::SelectAll()
{
    FSelection.Select({}, TextEnd());
    Refresh();
}

void TMemo::CopyToClipboard()
{
    if (FSelection.Empty()) return;
    const String text = SelText();
    TOpenClipboard clipboard(Handle());
    EmptyClipboard();
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, text.size() + 1);
    if (!memory) throw EOutOfResources("Out of memory for the clipboard");
    std::memcpy(GlobalLock(memory), text.c_str(), text.size() + 1);
    GlobalUnlock(memory);
    // Once it is set, the clipboard owns the memory.
    if (!SetClipboardData(CF_TEXT, memory)) GlobalFree(memory);
}

void TMemo::DoEnter()
{
    DWORD width = 1;
    SystemParametersInfoA(SPI_GETCARETWIDTH, 0, &width, 0);
    CreateCaret(Handle(), nullptr, static_cast<int>(width), FRowHeight);
    UpdateCaret();
    ShowCaret(Handle());
    Invalidate();
}

void TMemo::DoExit()
{
    DestroyCaret();
    Invalidate();
}

void TMemo::UpdateCaret()
{
    if (!Focused()) return;
    const TMemoPos caret = FSelection.Caret();
    SetCaretPos(Margin() - FLeftX + FLayout.XOf(caret), (FLayout.RowOf(caret) - FTopRow) * FRowHeight);
}

void TMemo::PaintWindow(HDC dc)
{
    RECT client;
    GetClientRect(Handle(), &client);
    RECT clip;
    if (GetClipBox(dc, &clip) == ERROR) clip = client;
    TSavedDC saved(dc);
    SelectObject(dc, Font()->Handle());
    const bool showSelection = !FSelection.Empty() && Focused();
    int row = std::max<int>(clip.top, 0) / FRowHeight;
    int y = row * FRowHeight;
    for (row += FTopRow; y < clip.bottom && row < FLayout.RowCount(); ++row, y += FRowHeight)
        PaintRow(dc, row, y, client.right, showSelection);
    if (y < client.bottom) {
        SetBkColor(dc, ColorToRGB(Color()));
        const RECT rest = {0, y, client.right, client.bottom};
        ExtTextOutA(dc, 0, 0, ETO_OPAQUE, &rest, nullptr, 0, nullptr);
    }
}

void TMemo::PaintRow(HDC dc, int row, int y, int clientWidth, bool showSelection)
{
    const TMemoRow r = FLayout.Row(row);
    const String& text = FLayout.LineText(r.Line);
    const int n = r.End - r.Start;
    // Each character is placed at the advance the layout measured, tabs drawn as blanks.
    FRowChars.resize(n);
    FRowDx.resize(n);
    const TTextMeasure& measure = FLayout.Measure();
    for (int i = 0, x = 0; i < n; ++i) {
        const char c = text[r.Start + i];
        const int next = measure.Advance(x, c);
        FRowChars[i] = c == '\t' ? ' ' : c;
        FRowDx[i] = next - x;
        x = next;
    }
    const int left = Margin() - FLeftX;
    auto xOf = [&](int i) {
        int x = left;
        for (int k = 0; k < i; ++k) x += FRowDx[k];
        return x;
    };
    auto draw = [&](int from, int to, int rectLeft, int rectRight, bool selected) {
        if (rectLeft >= rectRight) return;
        SetTextColor(dc, ColorToRGB(selected ? clHighlightText : Enabled() ? Font()->Color() : clGrayText));
        SetBkColor(dc, ColorToRGB(selected ? clHighlight : Color()));
        const RECT rect = {rectLeft, y, rectRight, y + FRowHeight};
        ExtTextOutA(dc, xOf(from), y, ETO_OPAQUE | ETO_CLIPPED, &rect, FRowChars.data() + from,
                    static_cast<UINT>(to - from), FRowDx.data() + from);
    };

    int a = n, b = n;  // the selected characters of this row
    if (showSelection) {
        const TMemoPos s = FSelection.Start(), e = FSelection.End();
        if (s.Line <= r.Line && r.Line <= e.Line) {
            a = s.Line < r.Line ? 0 : std::clamp(s.Offset - r.Start, 0, n);
            b = e.Line > r.Line ? n : std::clamp(e.Offset - r.Start, 0, n);
        }
    }
    if (a >= b) return draw(0, n, 0, clientWidth, false);
    const int xa = xOf(a), xb = xOf(b);
    draw(0, a, 0, xa, false);
    draw(a, b, xa, xb, true);
    draw(b, n, xb, clientWidth, false);
}
