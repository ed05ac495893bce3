// The exerciser's window at another display scale: built from its stored description at 96 and
// at 144 pixels per inch (the loader told the screen's value, as the prefix cannot change its
// own mid-run), and rescaled at run time as the platform asks when the window changes monitor.
// Its own controls read back through the platform's accessibility interface.
#include <gtest/gtest.h>

#include <oleacc.h>

#include <cmath>
#include <map>

#include "app/PopTst1.h"
#include "caption/VexaCap.h"
#include "classlib/Application.h"
#include "classlib/Edit.h"
#include "classlib/Memo.h"
#include "classlib/Panel.h"
#include "support/PumpUntil.h"
#include "wait/Wait.h"

namespace {

// Where each control stands (relative to its parent) and how high its text is.
struct TPlace {
    RECT Bounds;
    int FontHeight;
};
bool operator==(const TPlace& a, const TPlace& b)
{
    return EqualRect(&a.Bounds, &b.Bounds) && a.FontHeight == b.FontHeight;
}
using TPlaces = std::map<String, TPlace>;

TPlaces Places(TPOP3ExcercizerForm* form)
{
    TPlaces places;
    for (int i = 0; i < form->ComponentCount(); ++i)
        if (auto* control = dynamic_cast<TControl*>(form->Components(i)))
            if (!control->Name().empty()) places[control->Name()] = {control->BoundsRect(), control->Font()->Height()};
    places[form->Name()] = {{0, 0, form->ClientWidth(), form->ClientHeight()}, form->Font()->Height()};
    return places;
}

class ScaleTest : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        Application->Initialize();
        RegisterExerciserComponents();
    }
    void TearDown() override
    {
        delete form;
        SetScreenPixelsPerInch(0);
    }

    void BuildAt(int ppi)
    {
        delete form;
        form = nullptr;
        SetScreenPixelsPerInch(ppi);
        Application->CreateForm(form);
        form->Show();
        PumpUntil([] { return false; }, 100);
    }

    // The platform's message for a new scale, with the place it suggests.
    void Rescale(int ppi)
    {
        RECT suggested;
        GetWindowRect(form->Handle(), &suggested);
        SendMessageA(form->Handle(), WM_DPICHANGED, MAKEWPARAM(ppi, ppi), reinterpret_cast<LPARAM>(&suggested));
    }

    TPOP3ExcercizerForm* form = nullptr;
};

// Every edge within half a pixel of one and a half times its place, so no size is more than a
// pixel off; and edges that met at 96 meet at 144.
void ExpectOneAndAHalfTimes(const TPlaces& at96, const TPlaces& at144)
{
    ASSERT_EQ(at96.size(), at144.size());
    for (const auto& [name, small] : at96) {
        const TPlace& large = at144.at(name);
        const long s[] = {small.Bounds.left, small.Bounds.top, small.Bounds.right, small.Bounds.bottom};
        const long l[] = {large.Bounds.left, large.Bounds.top, large.Bounds.right, large.Bounds.bottom};
        for (int e = 0; e < 4; ++e) EXPECT_LE(std::abs(2 * l[e] - 3 * s[e]), 1) << name << " edge " << e;
        EXPECT_LE(std::abs(2 * large.FontHeight - 3 * small.FontHeight), 1) << name << " font";
    }
    for (const auto& [a, smallA] : at96)
        for (const auto& [b, smallB] : at96) {
            const TPlace &largeA = at144.at(a), &largeB = at144.at(b);
            if (smallA.Bounds.bottom == smallB.Bounds.top) {
                EXPECT_EQ(largeA.Bounds.bottom, largeB.Bounds.top) << a << "/" << b;
            }
            if (smallA.Bounds.right == smallB.Bounds.right) {
                EXPECT_EQ(largeA.Bounds.right, largeB.Bounds.right) << a << "/" << b;
            }
            if (smallA.Bounds.bottom == smallB.Bounds.bottom) {
                EXPECT_EQ(largeA.Bounds.bottom, largeB.Bounds.bottom) << a << "/" << b;
            }
        }
}

TEST_F(ScaleTest, TheStoredDesignMetricsLeaveTheWindowAsDesignedAt96)
{
    BuildAt(96);
    EXPECT_EQ(form->PixelsPerInch(), 96);
    EXPECT_EQ(form->TextHeight(), 13);
    EXPECT_EQ(form->ClientWidth(), 442);
    EXPECT_EQ(form->ClientHeight(), 318);
    const RECT memo = form->DisplayMemo->BoundsRect();
    EXPECT_EQ(memo.top, 129);
    EXPECT_EQ(memo.bottom, 298);
    const RECT strip = form->StatusPanel->BoundsRect();
    EXPECT_EQ(strip.top, 298);
    EXPECT_EQ(strip.bottom, 318);
    EXPECT_EQ(form->Wait1->BoundsRect().right, 337);
    EXPECT_EQ(form->Font()->Height(), -11);
}

TEST_F(ScaleTest, At144TheWindowIsTheOneAt96OneAndAHalfTimesWithItsEdgesMeeting)
{
    BuildAt(96);
    const TPlaces at96 = Places(form);
    BuildAt(144);
    const TPlaces at144 = Places(form);
    ExpectOneAndAHalfTimes(at96, at144);

    EXPECT_EQ(form->PixelsPerInch(), 144);
    EXPECT_EQ(form->TextHeight(), 20);
    RECT client;
    GetClientRect(form->Handle(), &client);
    EXPECT_EQ(client.right, 663);
    EXPECT_EQ(client.bottom, 477);
    // The windows themselves stand where the controls say; the transcript fills what the panel
    // and the status strip leave.
    RECT memo;
    GetWindowRect(form->DisplayMemo->Handle(), &memo);
    MapWindowPoints(HWND_DESKTOP, form->Handle(), reinterpret_cast<POINT*>(&memo), 2);
    EXPECT_EQ(memo.top, form->Panel1->BoundsRect().bottom);
    EXPECT_EQ(memo.bottom, 447);
    EXPECT_EQ(memo.right, 663);
    EXPECT_EQ(form->StatusPanel->BoundsRect().top, 447);
    EXPECT_EQ(form->StatusPanel->BoundsRect().bottom, 477);
    // The fonts the controls draw with are those heights.
    HFONT font = reinterpret_cast<HFONT>(SendMessageA(form->HostEdit->Handle(), WM_GETFONT, 0, 0));
    LOGFONTA lf = {};
    ASSERT_TRUE(GetObjectA(font, sizeof lf, &lf));
    EXPECT_EQ(lf.lfHeight, -17);
    EXPECT_EQ(form->DisplayMemo->Font()->Height(), -17);
}

TEST_F(ScaleTest, ARescaleMessageMovesTheWindowFromOneScaleToTheOtherAndBack)
{
    BuildAt(144);
    const TPlaces at144 = Places(form);
    BuildAt(96);
    const TPlaces at96 = Places(form);
    RECT before;
    GetWindowRect(form->Handle(), &before);

    Rescale(144);
    EXPECT_EQ(form->PixelsPerInch(), 144);
    EXPECT_EQ(Places(form), at144);
    RECT after;
    GetWindowRect(form->Handle(), &after);
    EXPECT_EQ(after.left, before.left);
    EXPECT_EQ(after.top, before.top);

    Rescale(96);
    EXPECT_EQ(Places(form), at96);
    EXPECT_EQ(form->TextHeight(), 13);
}

// The count's bar keeps its margins in proportion: the same picture, one and a half times.
TEST_F(ScaleTest, TheWaitControlsBarFollowsTheScale)
{
    for (int ppi : {96, 144}) {
        BuildAt(ppi);
        TWait* wait = form->Wait1;
        HDC dc = GetDC(wait->Handle());
        RedrawWindow(wait->Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
        const int inset = ppi == 96 ? 3 : 5;  // 4.5 rounded away from zero
        const int y = wait->Height() - inset - 3;  // below the count
        const COLORREF bar = GetSysColor(COLOR_HIGHLIGHT);
        EXPECT_EQ(GetPixel(dc, inset + 1, y), bar) << ppi;
        EXPECT_EQ(GetPixel(dc, inset - 1, y), RGB(255, 255, 255)) << ppi;
        ReleaseDC(wait->Handle(), dc);
    }
}

// An accessible object of the window, as another program gets it.
IAccessible* AccessibleOf(HWND window, LONG objectId)
{
    IAccessible* object = nullptr;
    if (FAILED(AccessibleObjectFromWindow(window, objectId, __uuidof(IAccessible), reinterpret_cast<void**>(&object))))
        return nullptr;
    return object;
}

std::string Narrow(BSTR text)
{
    std::string result;
    for (UINT i = 0; text && i < SysStringLen(text); ++i) result += static_cast<char>(text[i]);
    SysFreeString(text);
    return result;
}

VARIANT Child(LONG id)
{
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_I4;
    v.lVal = id;
    return v;
}

std::string NameOf(IAccessible* object, LONG child)
{
    BSTR name = nullptr;
    object->get_accName(Child(child), &name);
    return Narrow(name);
}

LONG Number(IAccessible* object, HRESULT (STDMETHODCALLTYPE IAccessible::*get)(VARIANT, VARIANT*), LONG child)
{
    VARIANT v;
    VariantInit(&v);
    if (FAILED((object->*get)(Child(child), &v)) || v.vt != VT_I4) return -1;
    return v.lVal;
}

TEST_F(ScaleTest, OurOwnControlsTellAScreenReaderWhatTheyAre)
{
    BuildAt(96);
    form->DisplayMemo->Lines()->Add("+OK Dovecot ready.");
    form->DisplayMemo->Lines()->Add("+OK Logged in.");

    IAccessible* transcript = AccessibleOf(form->DisplayMemo->Handle(), OBJID_CLIENT);
    ASSERT_NE(transcript, nullptr);
    EXPECT_EQ(NameOf(transcript, CHILDID_SELF), "Transcript");
    EXPECT_EQ(Number(transcript, &IAccessible::get_accRole, CHILDID_SELF), ROLE_SYSTEM_TEXT);
    EXPECT_TRUE(Number(transcript, &IAccessible::get_accState, CHILDID_SELF) & STATE_SYSTEM_READONLY);
    BSTR value = nullptr;
    transcript->get_accValue(Child(CHILDID_SELF), &value);
    EXPECT_EQ(Narrow(value), "+OK Dovecot ready.\r\n+OK Logged in.\r\n");
    transcript->Release();

    IAccessible* wait = AccessibleOf(form->Wait1->Handle(), OBJID_CLIENT);
    ASSERT_NE(wait, nullptr);
    EXPECT_EQ(NameOf(wait, CHILDID_SELF), "Time left");
    EXPECT_EQ(Number(wait, &IAccessible::get_accRole, CHILDID_SELF), ROLE_SYSTEM_PROGRESSBAR);
    wait->get_accValue(Child(CHILDID_SELF), &value);
    EXPECT_EQ(Narrow(value), "60");
    wait->Release();

    IAccessible* bar = AccessibleOf(form->Handle(), OBJID_TITLEBAR);
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(NameOf(bar, CHILDID_SELF), "Varnel Mail");
    LONG count = 0;
    bar->get_accChildCount(&count);
    ASSERT_EQ(count, 3);
    EXPECT_EQ(NameOf(bar, 1), "Minimize");
    EXPECT_EQ(NameOf(bar, 2), "Maximize");
    EXPECT_EQ(NameOf(bar, 3), "Close");
    for (LONG child = 1; child <= 3; ++child)
        EXPECT_EQ(Number(bar, &IAccessible::get_accRole, child), ROLE_SYSTEM_PUSHBUTTON) << child;
    // Pressed through the interface, the button does what a click does.
    ASSERT_EQ(bar->accDoDefaultAction(Child(2)), S_OK);
    EXPECT_TRUE(PumpUntil([&] { return IsZoomed(form->Handle()) != 0; }, 3000));
    EXPECT_EQ(NameOf(bar, 2), "Restore");

    // Freed while a reader still holds the title bar, the painter leaves an object that answers
    // nothing rather than one that reaches into freed memory.
    delete form->VexaCaption1;
    form->VexaCaption1 = nullptr;
    BSTR gone = nullptr;
    EXPECT_TRUE(FAILED(bar->get_accName(Child(1), &gone)));
    bar->Release();
}

}  // namespace
