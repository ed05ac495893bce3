#include "classlib/Published.h"

#include <stdexcept>

TIdentMap::TIdentMap(std::initializer_list<const char*> names) : FEnumeration(true)
{
    long long value = 0;
    for (const char* name : names) FIdents.push_back({value++, name});
}

TIdentMap::TIdentMap(std::initializer_list<TIdent> idents) : FIdents(idents)
{
}

const String* TIdentMap::NameOf(long long value) const
{
    for (const TIdent& ident : FIdents)
        if (ident.Value == value) return &ident.Name;
    return nullptr;
}

bool TIdentMap::ValueOf(const String& name, long long& value) const
{
    for (const TIdent& ident : FIdents)
        if (SameText(ident.Name, name)) {
            value = ident.Value;
            return true;
        }
    return false;
}

TPropValue TPropValue::OfOrdinal(long long ordinal)
{
    TPropValue v;
    v.Ordinal = ordinal;
    return v;
}

TPropValue TPropValue::OfText(String text)
{
    TPropValue v;
    v.Text = std::move(text);
    return v;
}

TPropValue TPropValue::OfObject(TObject* object)
{
    TPropValue v;
    v.Object = object;
    return v;
}

bool TPropInfo::Stored() const
{
    if (!Storable) return false;
    switch (Kind) {
    case TPropKind::Strings:
    case TPropKind::Object: return true;
    case TPropKind::Field:
    case TPropKind::Method: return false;
    default: return static_cast<bool>(Set);
    }
}

TPropList::TPropList(std::initializer_list<TPropInfo> own)
{
    for (const TPropInfo& info : own) Add(info);
}

TPropList::TPropList(const TPropList& inherited, std::initializer_list<TPropInfo> own) : FItems(inherited.FItems)
{
    for (const TPropInfo& info : own) Add(info);
}

void TPropList::Add(const TPropInfo& info)
{
    for (TPropInfo& item : FItems)
        if (SameText(item.Name, info.Name)) {
            item = info;
            return;
        }
    FItems.push_back(info);
}

const TPropInfo* TPropList::Find(const String& name) const
{
    for (const TPropInfo& item : FItems)
        if (SameText(item.Name, name)) return &item;
    return nullptr;
}

void PublishedDetail::CheckNames(const TPropInfo& info)
{
    if ((info.Kind == TPropKind::Enumeration || info.Kind == TPropKind::Set) && info.Idents.Empty())
        throw std::logic_error("published property " + info.Name + " needs the names of its values");
}
