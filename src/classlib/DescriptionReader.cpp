#include "classlib/DescriptionReader.h"

#include <windows.h>

#include <algorithm>
#include <cctype>

#include "classlib/Published.h"

namespace {

// A problem found at a line; becomes the EReadError that names the root's class.
struct TFault {
    int Line;
    String Problem;
};

enum class TTokenKind { End, Name, Number, Quoted, Symbol };

struct TToken {
    TTokenKind Kind = TTokenKind::End;
    String Text;  // the name, the text, or the symbol
    long long Number = 0;
    int Line = 1;

    bool Is(TTokenKind kind, const char* text) const { return Kind == kind && SameText(Text, text); }
};

String Describe(const TToken& token)
{
    switch (token.Kind) {
    case TTokenKind::End: return "the end of the text";
    case TTokenKind::Quoted: return "a text";
    case TTokenKind::Number: return IntToStr(token.Number);
    default: return token.Text;
    }
}

class TLexer {
public:
    explicit TLexer(const String& text) : FText(text) {}
    void Start() { Advance(); }

    const TToken& Current() const { return FCurrent; }
    TToken Take()
    {
        TToken token = FCurrent;
        Advance();
        return token;
    }

private:
    void Advance();
    void ReadText();
    bool At(size_t pos, char c) const { return pos < FText.size() && FText[pos] == c; }
    bool DigitAt(size_t pos) const { return pos < FText.size() && std::isdigit(static_cast<unsigned char>(FText[pos])); }

    const String& FText;
    size_t FPos = 0;
    int FLine = 1;
    TToken FCurrent;
};

void TLexer::Advance()
{
    while (FPos < FText.size() && static_cast<unsigned char>(FText[FPos]) <= ' ')
        if (FText[FPos++] == '\n') ++FLine;
    FCurrent = TToken();
    FCurrent.Line = FLine;
    if (FPos == FText.size()) return;

    unsigned char c = FText[FPos];
    if (std::isalpha(c) || c == '_') {
        size_t start = FPos;
        while (FPos < FText.size() && (std::isalnum(static_cast<unsigned char>(FText[FPos])) || FText[FPos] == '_'
                                       || FText[FPos] == '.'))
            ++FPos;
        FCurrent.Kind = TTokenKind::Name;
        FCurrent.Text = FText.substr(start, FPos - start);
    } else if (std::isdigit(c) || (c == '-' && DigitAt(FPos + 1))) {
        size_t start = FPos++;
        while (DigitAt(FPos)) ++FPos;
        String digits = FText.substr(start, FPos - start);
        if (digits.size() > 12) throw TFault{FLine, "the number " + digits + " is too large"};
        FCurrent.Kind = TTokenKind::Number;
        FCurrent.Number = std::stoll(digits);
    } else if (c == '\'' || c == '#') {
        ReadText();
    } else if (String("=:[](),").find(static_cast<char>(c)) != String::npos) {
        FCurrent.Kind = TTokenKind::Symbol;
        FCurrent.Text = String(1, static_cast<char>(c));
        ++FPos;
    } else {
        throw TFault{FLine, String("unexpected character '") + static_cast<char>(c) + "'"};
    }
}

// Quoted pieces and #n characters, written together: 'it''s'#13#10'done'.
void TLexer::ReadText()
{
    FCurrent.Kind = TTokenKind::Quoted;
    while (At(FPos, '\'') || At(FPos, '#')) {
        if (FText[FPos] == '#') {
            size_t start = ++FPos;
            while (DigitAt(FPos) && FPos - start < 4) ++FPos;
            int code = FPos > start ? std::stoi(FText.substr(start, FPos - start)) : 256;
            if (code > 255) throw TFault{FLine, "# must be followed by a character code from 0 to 255"};
            FCurrent.Text += static_cast<char>(code);
            continue;
        }
        for (++FPos;; ++FPos) {
            if (FPos == FText.size() || FText[FPos] == '\n' || FText[FPos] == '\r')
                throw TFault{FLine, "the text is not closed with a quote on its line"};
            if (FText[FPos] == '\'') {
                if (!At(FPos + 1, '\'')) break;
                ++FPos;
            }
            FCurrent.Text += FText[FPos];
        }
        ++FPos;
    }
}

// Runs a step that may raise, turning its exception into a problem at `line`.
template <class F>
auto AtLine(int line, F step)
{
    try {
        return step();
    } catch (const Exception& e) {
        throw TFault{line, e.Message()};
    }
}

class TDescriptionReader {
public:
    TDescriptionReader(const String& description, TComponent* root) : FLexer(description), FRoot(root) {}
    void Read();
    void Abandon();

private:
    void ReadBody(TComponent* instance, const TPropList& properties);
    void ReadChild(TComponent* parent);
    void ReadProperty(TComponent* instance, const TPropList& properties);
    TPropValue ReadValue(const TPropInfo& info, const TToken& token);
    long long NamedValue(const TPropInfo& info, const TToken& token);
    void ReadLines(TObject* instance, const TPropInfo& info);
    void ReadReference(TObject* instance, const TPropInfo& info, const TToken& token);
    void BindEvent(TObject* instance, const TPropInfo& info, const TToken& token);
    void ResolveReferences();
    static TFault Mismatch(const TPropInfo& info, const TToken& token, const char* expected);

    String ExpectName(const char* what);
    void ExpectSymbol(const char* symbol, const String& where);
    const TComponentClass& ClassNamed(const String& className, int line);

    struct TReference {
        TObject* Instance;
        const TPropInfo* Info;
        String Name;
        int Line;
    };

    TLexer FLexer;
    TComponent* FRoot;
    const TPropList* FRootProperties = nullptr;
    std::vector<TComponent*> FCreated;
    std::vector<TReference> FReferences;
};

const TComponentClass& TDescriptionReader::ClassNamed(const String& className, int line)
{
    const TComponentClass* componentClass = FindComponentClass(className);
    if (!componentClass) throw TFault{line, "the class " + className + " is not registered"};
    return *componentClass;
}

String TDescriptionReader::ExpectName(const char* what)
{
    TToken token = FLexer.Take();
    if (token.Kind != TTokenKind::Name || token.Text.find('.') != String::npos)
        throw TFault{token.Line, String("expected ") + what + ", found " + Describe(token)};
    return token.Text;
}

void TDescriptionReader::ExpectSymbol(const char* symbol, const String& where)
{
    TToken token = FLexer.Take();
    if (!token.Is(TTokenKind::Symbol, symbol))
        throw TFault{token.Line, String("expected '") + symbol + "' " + where + ", found " + Describe(token)};
}

void TDescriptionReader::Read()
{
    FLexer.Start();
    TToken first = FLexer.Take();
    if (!first.Is(TTokenKind::Name, "object")) throw TFault{first.Line, "expected 'object', found " + Describe(first)};
    String name = ExpectName("the form's name");
    ExpectSymbol(":", "after " + name);
    String className = ExpectName("a class name");
    if (className != FRoot->ClassName())
        throw TFault{first.Line, "the description is of " + className + ", not of " + FRoot->ClassName()};
    FRootProperties = &ClassNamed(className, first.Line).Published();

    FRoot->SetLoading(true);
    FRoot->SetName(name);
    ReadBody(FRoot, *FRootProperties);
    if (FLexer.Current().Kind != TTokenKind::End)
        throw TFault{FLexer.Current().Line, "expected the end of the text after the form's 'end'"};
    ResolveReferences();
    for (TComponent* component : FCreated) component->Loaded();
    FRoot->Loaded();
}

void TDescriptionReader::ReadBody(TComponent* instance, const TPropList& properties)
{
    for (;;) {
        const TToken& token = FLexer.Current();
        if (token.Kind == TTokenKind::End) throw TFault{token.Line, "'end' of " + instance->Name() + " is missing"};
        if (token.Is(TTokenKind::Name, "end")) {
            FLexer.Take();
            return;
        }
        if (token.Is(TTokenKind::Name, "object")) {
            FLexer.Take();
            ReadChild(instance);
        } else {
            ReadProperty(instance, properties);
        }
    }
}

void TDescriptionReader::ReadChild(TComponent* parent)
{
    int line = FLexer.Current().Line;
    String name = ExpectName("a component name");
    ExpectSymbol(":", "after " + name);
    String className = ExpectName("a class name");
    const TComponentClass& componentClass = ClassNamed(className, line);
    if (FRoot->FindComponent(name) || SameText(FRoot->Name(), name))
        throw TFault{line, "there is already a component named " + name};

    TComponent* component = AtLine(line, [&] { return componentClass.Create(FRoot); });
    FCreated.push_back(component);
    component->SetLoading(true);
    component->SetName(name);
    AtLine(line, [&] { component->SetParentComponent(parent); });
    const TPropInfo* field = FRootProperties->Find(name);
    if (field && field->Kind == TPropKind::Field && !field->Set(FRoot, TPropValue::OfObject(component)))
        throw TFault{line, name + " is a " + className + ", which does not fit the form's field " + field->Name};
    ReadBody(component, componentClass.Published());
}

void TDescriptionReader::ReadProperty(TComponent* instance, const TPropList& properties)
{
    TToken name = FLexer.Take();
    if (name.Kind != TTokenKind::Name)
        throw TFault{name.Line, "expected a property name, 'object' or 'end', found " + Describe(name)};

    // A dotted name goes through sub-objects: Font.Name.
    TObject* target = instance;
    const TPropList* list = &properties;
    const TPropInfo* info = nullptr;
    for (size_t start = 0;;) {
        size_t dot = name.Text.find('.', start);
        String part = name.Text.substr(start, dot == String::npos ? String::npos : dot - start);
        info = list->Find(part);
        if (!info) {
            String owner = target == instance ? instance->ClassName() : name.Text.substr(0, start - 1);
            throw TFault{name.Line, owner + " has no property " + part};
        }
        if (dot == String::npos) break;
        if (info->Kind != TPropKind::Object) throw TFault{name.Line, part + " has no properties of its own"};
        target = info->Get(target).Object;
        list = &info->Properties();
        start = dot + 1;
    }
    ExpectSymbol("=", "after " + name.Text);

    switch (info->Kind) {
    case TPropKind::Object: throw TFault{name.Line, name.Text + " is set through its own properties"};
    case TPropKind::Field:
    case TPropKind::Method: throw TFault{name.Line, name.Text + " is not a property"};
    case TPropKind::Strings: return ReadLines(target, *info);
    default: break;
    }
    if (!info->Set) throw TFault{name.Line, name.Text + " is read-only"};
    TToken token = FLexer.Take();
    switch (info->Kind) {
    case TPropKind::Component: return ReadReference(target, *info, token);
    case TPropKind::Event: return BindEvent(target, *info, token);
    default: break;
    }
    TPropValue value = ReadValue(*info, token);
    AtLine(name.Line, [&] { info->Set(target, value); });
}

TFault TDescriptionReader::Mismatch(const TPropInfo& info, const TToken& token, const char* expected)
{
    return TFault{token.Line, String("expected ") + expected + " for " + info.Name + ", found " + Describe(token)};
}

// An Integer, Boolean, Char, Enumeration, Set or String value, starting at `token`.
TPropValue TDescriptionReader::ReadValue(const TPropInfo& info, const TToken& token)
{
    switch (info.Kind) {
    case TPropKind::Integer:
        if (token.Kind == TTokenKind::Name) return TPropValue::OfOrdinal(NamedValue(info, token));
        if (token.Kind != TTokenKind::Number) throw Mismatch(info, token, "a number");
        if (token.Number < info.Min || token.Number > info.Max)
            throw TFault{token.Line, info.Name + " must lie from " + IntToStr(info.Min) + " to " + IntToStr(info.Max)};
        return TPropValue::OfOrdinal(token.Number);
    case TPropKind::Boolean:
        if (token.Is(TTokenKind::Name, "True")) return TPropValue::OfOrdinal(1);
        if (token.Is(TTokenKind::Name, "False")) return TPropValue::OfOrdinal(0);
        throw Mismatch(info, token, "True or False");
    case TPropKind::Char:
        if (token.Kind != TTokenKind::Quoted || token.Text.size() != 1) throw Mismatch(info, token, "one character");
        return TPropValue::OfOrdinal(static_cast<unsigned char>(token.Text[0]));
    case TPropKind::Enumeration:
        if (token.Kind != TTokenKind::Name) throw Mismatch(info, token, "a name");
        return TPropValue::OfOrdinal(NamedValue(info, token));
    case TPropKind::Set: {
        if (!token.Is(TTokenKind::Symbol, "[")) throw Mismatch(info, token, "a set in [ ]");
        long long bits = 0;
        if (FLexer.Current().Is(TTokenKind::Symbol, "]")) FLexer.Take();
        else
            for (;;) {
                TToken element = FLexer.Take();
                if (element.Kind != TTokenKind::Name) throw Mismatch(info, element, "a name");
                bits |= 1ll << NamedValue(info, element);
                TToken next = FLexer.Take();
                if (next.Is(TTokenKind::Symbol, "]")) break;
                if (!next.Is(TTokenKind::Symbol, ",")) throw Mismatch(info, next, "',' or ']'");
            }
        return TPropValue::OfOrdinal(bits);
    }
    default:
        if (token.Kind != TTokenKind::Quoted) throw Mismatch(info, token, "a quoted text");
        return TPropValue::OfText(token.Text);
    }
}

long long TDescriptionReader::NamedValue(const TPropInfo& info, const TToken& token)
{
    long long value = 0;
    if (!info.Idents.ValueOf(token.Text, value)) throw TFault{token.Line, token.Text + " is not a value of " + info.Name};
    return value;
}

void TDescriptionReader::ReadLines(TObject* instance, const TPropInfo& info)
{
    TToken open = FLexer.Take();
    if (!open.Is(TTokenKind::Symbol, "(")) throw Mismatch(info, open, "lines in ( )");
    auto* lines = static_cast<TStrings*>(info.Get(instance).Object);
    lines->Clear();
    for (;;) {
        TToken token = FLexer.Take();
        if (token.Is(TTokenKind::Symbol, ")")) return;
        if (token.Kind != TTokenKind::Quoted) throw Mismatch(info, token, "a quoted line or ')'");
        lines->Add(token.Text);
    }
}

// Components may be named before they are created: each reference waits for the end.
void TDescriptionReader::ReadReference(TObject* instance, const TPropInfo& info, const TToken& token)
{
    if (token.Kind != TTokenKind::Name) throw Mismatch(info, token, "a component name or nil");
    if (token.Is(TTokenKind::Name, "nil")) AtLine(token.Line, [&] { info.Set(instance, TPropValue()); });
    else FReferences.push_back({instance, &info, token.Text, token.Line});
}

void TDescriptionReader::ResolveReferences()
{
    for (const TReference& reference : FReferences) {
        TComponent* component = SameText(FRoot->Name(), reference.Name) ? FRoot : FRoot->FindComponent(reference.Name);
        if (!component) throw TFault{reference.Line, "there is no component named " + reference.Name};
        bool fits = AtLine(reference.Line, [&] { return reference.Info->Set(reference.Instance, TPropValue::OfObject(component)); });
        if (!fits)
            throw TFault{reference.Line, reference.Name + " is a " + component->ClassName() + ", which does not fit "
                                             + reference.Info->Name};
    }
}

void TDescriptionReader::BindEvent(TObject* instance, const TPropInfo& info, const TToken& token)
{
    if (token.Kind != TTokenKind::Name) throw Mismatch(info, token, "a method name or nil");
    TPropValue value;
    if (!token.Is(TTokenKind::Name, "nil")) {
        const TPropInfo* method = FRootProperties->Find(token.Text);
        if (!method || method->Kind != TPropKind::Method)
            throw TFault{token.Line, FRoot->ClassName() + " has no published method " + token.Text};
        if (*method->Signature != *info.Signature)
            throw TFault{token.Line, "the method " + token.Text + " does not fit the event " + info.Name};
        value = method->Get(FRoot);
    }
    AtLine(token.Line, [&] { info.Set(instance, value); });
}

// Frees what was created, last first, and empties the form's fields that held it.
void TDescriptionReader::Abandon()
{
    if (FRootProperties)
        for (const TPropInfo& info : *FRootProperties)
            if (info.Kind == TPropKind::Field) {
                TObject* held = info.Get(FRoot).Object;
                if (std::find(FCreated.begin(), FCreated.end(), held) != FCreated.end()) info.Set(FRoot, TPropValue());
            }
    while (!FCreated.empty()) {
        delete FCreated.back();
        FCreated.pop_back();
    }
    FRoot->SetLoading(false);
}

}  // namespace

void ReadComponent(const String& description, TComponent* root)
{
    TDescriptionReader reader(description, root);
    try {
        reader.Read();
    } catch (const TFault& fault) {
        reader.Abandon();
        throw EReadError(Format("Error reading %s, line %d: %s", {root->ClassName(), fault.Line, fault.Problem}));
    } catch (...) {
        reader.Abandon();
        throw;
    }
}

void ReadComponentRes(const String& name, TComponent* root)
{
    HMODULE module = GetModuleHandleA(nullptr);
    HRSRC resource = FindResourceA(module, name.c_str(), MAKEINTRESOURCEA(10));  // RT_RCDATA
    if (!resource) throw EReadError(Format("The program holds no stored description named %s", {name}));
    const char* bytes = static_cast<const char*>(LockResource(LoadResource(module, resource)));
    ReadComponent(String(bytes, SizeofResource(module, resource)), root);
}
