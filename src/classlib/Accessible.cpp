#include "classlib/Accessible.h"

#include <oleacc.h>

#include <utility>

namespace {

// Not IID_IAccessible: linked through oleacc's import library, that name is the DLL's export
// thunk, not the interface's number.
const IID& AccessibleIid = __uuidof(IAccessible);

BSTR ToBstr(const String& text)
{
    if (text.empty()) return nullptr;
    const int length = MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    BSTR result = SysAllocStringLen(nullptr, length);
    if (result) MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), result, length);
    return result;
}

class TAccessible final : public IAccessible {
public:
    TAccessible(HWND window, LONG objectId, TAccessibleDescription describe, TAccessibleAction act)
        : FWindow(window), FObjectId(objectId), FDescribe(std::move(describe)), FAct(std::move(act))
    {
    }
    virtual ~TAccessible() = default;
    TAccessible(const TAccessible&) = delete;
    TAccessible& operator=(const TAccessible&) = delete;

    // IUnknown
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override
    {
        if (!object) return E_POINTER;
        if (riid == IID_IUnknown || riid == IID_IDispatch || riid == AccessibleIid) {
            *object = static_cast<IAccessible*>(this);
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return InterlockedIncrement(&FReferences); }
    ULONG STDMETHODCALLTYPE Release() override
    {
        const LONG left = InterlockedDecrement(&FReferences);
        if (!left) delete this;
        return left;
    }

    // IDispatch: no type information; clients call the interface directly.
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override
    {
        if (count) *count = 0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override
    {
        return E_NOTIMPL;
    }

    // IAccessible
    HRESULT STDMETHODCALLTYPE get_accParent(IDispatch** parent) override
    {
        if (!parent) return E_POINTER;
        *parent = nullptr;
        if (!IsWindow(FWindow)) return E_FAIL;
        return AccessibleObjectFromWindow(FWindow, OBJID_WINDOW, IID_IDispatch, reinterpret_cast<void**>(parent));
    }
    HRESULT STDMETHODCALLTYPE get_accChildCount(LONG* count) override
    {
        if (!count) return E_POINTER;
        std::vector<TAccessibleElement> elements;
        if (!Describe(elements)) return E_FAIL;
        *count = static_cast<LONG>(elements.size()) - 1;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_accChild(VARIANT, IDispatch** child) override
    {
        if (!child) return E_POINTER;
        *child = nullptr;
        return S_FALSE;  // the children are simple elements
    }
    HRESULT STDMETHODCALLTYPE get_accName(VARIANT id, BSTR* name) override
    {
        return Text(id, name, &TAccessibleElement::Name);
    }
    HRESULT STDMETHODCALLTYPE get_accValue(VARIANT id, BSTR* value) override
    {
        return Text(id, value, &TAccessibleElement::Value);
    }
    HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT, BSTR* text) override { return Nothing(text); }
    HRESULT STDMETHODCALLTYPE get_accRole(VARIANT id, VARIANT* role) override
    {
        return Number(id, role, &TAccessibleElement::Role);
    }
    HRESULT STDMETHODCALLTYPE get_accState(VARIANT id, VARIANT* state) override
    {
        return Number(id, state, &TAccessibleElement::State);
    }
    HRESULT STDMETHODCALLTYPE get_accHelp(VARIANT, BSTR* text) override { return Nothing(text); }
    HRESULT STDMETHODCALLTYPE get_accHelpTopic(BSTR* file, VARIANT, LONG* topic) override
    {
        if (topic) *topic = 0;
        return Nothing(file);
    }
    HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT, BSTR* text) override { return Nothing(text); }
    HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT* id) override
    {
        if (!id) return E_POINTER;
        VariantInit(id);
        if (GetFocus() != FWindow || FObjectId != OBJID_CLIENT) return S_FALSE;
        id->vt = VT_I4;
        id->lVal = CHILDID_SELF;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT* id) override
    {
        if (!id) return E_POINTER;
        VariantInit(id);
        return S_FALSE;
    }
    HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT id, BSTR* action) override
    {
        return Text(id, action, &TAccessibleElement::DefaultAction);
    }
    HRESULT STDMETHODCALLTYPE accSelect(LONG, VARIANT) override { return DISP_E_MEMBERNOTFOUND; }
    HRESULT STDMETHODCALLTYPE accLocation(LONG* left, LONG* top, LONG* width, LONG* height, VARIANT id) override
    {
        if (!left || !top || !width || !height) return E_POINTER;
        const TAccessibleElement* element = nullptr;
        std::vector<TAccessibleElement> elements;
        HRESULT result = Find(id, elements, element);
        if (result != S_OK) return result;
        const RECT& r = element->ScreenRect;
        *left = r.left;
        *top = r.top;
        *width = r.right - r.left;
        *height = r.bottom - r.top;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE accNavigate(LONG, VARIANT, VARIANT* end) override
    {
        if (end) VariantInit(end);
        return DISP_E_MEMBERNOTFOUND;
    }
    HRESULT STDMETHODCALLTYPE accHitTest(LONG x, LONG y, VARIANT* id) override
    {
        if (!id) return E_POINTER;
        VariantInit(id);
        std::vector<TAccessibleElement> elements;
        if (!Describe(elements)) return E_FAIL;
        for (size_t i = elements.size(); i-- > 0;)
            if (PtInRect(&elements[i].ScreenRect, {x, y})) {
                id->vt = VT_I4;
                id->lVal = static_cast<LONG>(i);
                return S_OK;
            }
        return S_FALSE;
    }
    HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT id) override
    {
        const TAccessibleElement* element = nullptr;
        std::vector<TAccessibleElement> elements;
        HRESULT result = Find(id, elements, element);
        if (result != S_OK) return result;
        if (element->DefaultAction.empty() || !FAct || id.lVal == CHILDID_SELF) return DISP_E_MEMBERNOTFOUND;
        FAct(id.lVal);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE put_accName(VARIANT, BSTR) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_accValue(VARIANT, BSTR) override { return E_NOTIMPL; }

private:
    // A client may keep the object after the window is gone: then it describes nothing.
    bool Describe(std::vector<TAccessibleElement>& elements) const
    {
        if (!IsWindow(FWindow)) return false;
        elements = FDescribe();
        return !elements.empty();
    }
    HRESULT Find(VARIANT id, std::vector<TAccessibleElement>& elements, const TAccessibleElement*& element) const
    {
        if (id.vt != VT_I4) return E_INVALIDARG;
        if (!Describe(elements)) return E_FAIL;
        if (id.lVal < 0 || static_cast<size_t>(id.lVal) >= elements.size()) return E_INVALIDARG;
        element = &elements[static_cast<size_t>(id.lVal)];
        return S_OK;
    }
    HRESULT Text(VARIANT id, BSTR* text, String TAccessibleElement::*field) const
    {
        if (!text) return E_POINTER;
        *text = nullptr;
        const TAccessibleElement* element = nullptr;
        std::vector<TAccessibleElement> elements;
        HRESULT result = Find(id, elements, element);
        if (result != S_OK) return result;
        if ((element->*field).empty()) return S_FALSE;
        *text = ToBstr(element->*field);
        return *text ? S_OK : E_OUTOFMEMORY;
    }
    HRESULT Number(VARIANT id, VARIANT* number, LONG TAccessibleElement::*field) const
    {
        if (!number) return E_POINTER;
        VariantInit(number);
        const TAccessibleElement* element = nullptr;
        std::vector<TAccessibleElement> elements;
        HRESULT result = Find(id, elements, element);
        if (result != S_OK) return result;
        number->vt = VT_I4;
        number->lVal = element->*field;
        return S_OK;
    }
    static HRESULT Nothing(BSTR* text)
    {
        if (!text) return E_POINTER;
        *text = nullptr;
        return S_FALSE;
    }

    LONG FReferences = 1;
    HWND FWindow;
    LONG FObjectId;
    TAccessibleDescription FDescribe;
    TAccessibleAction FAct;
};

}  // namespace

TAccessibleElement WindowElement(HWND window, const String& name, LONG role, LONG state, const String& value)
{
    TAccessibleElement element;
    element.Name = name;
    element.Role = role;
    element.State = state;
    if (GetFocus() == window) element.State |= STATE_SYSTEM_FOCUSED;
    if (!IsWindowVisible(window)) element.State |= STATE_SYSTEM_INVISIBLE;
    element.Value = value;
    GetWindowRect(window, &element.ScreenRect);
    return element;
}

LRESULT AnswerGetObject(HWND window, WPARAM wParam, LPARAM lParam, LONG objectId, TAccessibleDescription describe,
                        TAccessibleAction act)
{
    if (static_cast<LONG>(lParam) != objectId) return 0;
    // The reply is marshalled to the asking process through this thread's apartment.
    static thread_local const HRESULT apartment = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    (void)apartment;
    auto* object = new TAccessible(window, objectId, std::move(describe), std::move(act));
    const LRESULT result = LresultFromObject(AccessibleIid, wParam, object);
    object->Release();
    return result;
}
