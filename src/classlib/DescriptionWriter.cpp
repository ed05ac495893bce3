#include "classlib/DescriptionWriter.h"

#include "classlib/Published.h"

namespace {

// 'text' with '' for a quote and control characters as #n between the quoted pieces.
String Quoted(const String& text)
{
    String out;
    bool open = false;
    for (char c : text) {
        bool control = static_cast<unsigned char>(c) < ' ';
        if (control == open) {
            out += '\'';
            open = !open;
        }
        if (control) out += "#" + IntToStr(static_cast<unsigned char>(c));
        else out += c == '\'' ? String("''") : String(1, c);
    }
    if (open || out.empty()) out += open ? "'" : "''";
    return out;
}

class TDescriptionWriter {
public:
    explicit TDescriptionWriter(TComponent* root) : FRoot(root), FRootProperties(PropertiesOf(root)) {}
    String Write()
    {
        WriteObject(FRoot, 0);
        return FText;
    }

private:
    static const TPropList& PropertiesOf(const TComponent* component);
    TComponent* NestedIn(const TComponent* component) const;
    void WriteObject(TComponent* component, int depth);
    void WriteProperties(TObject* instance, const TPropList& properties, const String& prefix, int depth);
    String ValueText(TObject* instance, const TPropInfo& info, int depth) const;
    String MethodName(const TPropInfo& info, const TMethodRef& method) const;
    void Line(int depth, const String& text) { FText += String(2 * depth, ' ') + text + "\n"; }

    TComponent* FRoot;
    const TPropList& FRootProperties;
    String FText;
};

const TPropList& TDescriptionWriter::PropertiesOf(const TComponent* component)
{
    const TComponentClass* componentClass = FindComponentClass(component->ClassName());
    if (!componentClass) throw Exception("The class " + component->ClassName() + " is not registered");
    return componentClass->Published();
}

// The object a component is written in: its parent when the root owns that parent.
TComponent* TDescriptionWriter::NestedIn(const TComponent* component) const
{
    TComponent* parent = component->GetParentComponent();
    return parent && parent->Owner() == FRoot ? parent : FRoot;
}

void TDescriptionWriter::WriteObject(TComponent* component, int depth)
{
    Line(depth, "object " + component->Name() + ": " + component->ClassName());
    WriteProperties(component, PropertiesOf(component), "", depth + 1);
    for (int i = 0; i < FRoot->ComponentCount(); ++i) {
        TComponent* owned = FRoot->Components(i);
        if (owned != component && NestedIn(owned) == component) WriteObject(owned, depth + 1);
    }
    Line(depth, "end");
}

void TDescriptionWriter::WriteProperties(TObject* instance, const TPropList& properties, const String& prefix, int depth)
{
    for (const TPropInfo& info : properties) {
        // The object line carries the component's name.
        if (!info.Stored() || (prefix.empty() && info.Name == "Name")) continue;
        if (info.Kind == TPropKind::Object)
            WriteProperties(info.Get(instance).Object, info.Properties(), prefix + info.Name + ".", depth);
        else
            Line(depth, prefix + info.Name + " = " + ValueText(instance, info, depth));
    }
}

String TDescriptionWriter::ValueText(TObject* instance, const TPropInfo& info, int depth) const
{
    TPropValue value = info.Get(instance);
    switch (info.Kind) {
    case TPropKind::Boolean: return value.Ordinal ? "True" : "False";
    case TPropKind::String: return Quoted(value.Text);
    case TPropKind::Char: return Quoted(String(1, static_cast<char>(value.Ordinal)));
    case TPropKind::Component:
        return value.Object ? static_cast<TComponent*>(value.Object)->Name() : "nil";
    case TPropKind::Event: return value.Method.Code ? MethodName(info, value.Method) : "nil";
    case TPropKind::Set: {
        String names;
        for (int bit = 0; bit < 32; ++bit)
            if (value.Ordinal >> bit & 1) {
                const String* name = info.Idents.NameOf(bit);
                if (!name) throw Exception(info.Name + " holds " + IntToStr(bit) + ", which has no name");
                names += (names.empty() ? "" : ", ") + *name;
            }
        return "[" + names + "]";
    }
    case TPropKind::Strings: {
        auto* lines = static_cast<TStrings*>(value.Object);
        String text = "(";
        for (int i = 0; i < lines->Count(); ++i) text += "\n" + String(2 * depth + 2, ' ') + Quoted(lines->Get(i));
        return text + ")";
    }
    default: {
        const String* name = info.Idents.NameOf(value.Ordinal);
        if (name) return *name;
        if (info.Kind == TPropKind::Enumeration)
            throw Exception(info.Name + " holds " + IntToStr(value.Ordinal) + ", which has no name");
        return IntToStr(value.Ordinal);
    }
    }
}

String TDescriptionWriter::MethodName(const TPropInfo& info, const TMethodRef& method) const
{
    for (const TPropInfo& entry : FRootProperties)
        if (entry.Kind == TPropKind::Method && entry.Get(FRoot).Method == method) return entry.Name;
    throw Exception(info.Name + " is bound to a method that " + FRoot->ClassName() + " does not publish");
}

}  // namespace

String WriteComponent(TComponent* root)
{
    return TDescriptionWriter(root).Write();
}
