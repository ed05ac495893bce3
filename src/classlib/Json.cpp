#include "classlib/Json.h"

#include <cstdlib>

namespace {

// Deeper nesting than any provider's reply needs; a bound so that no reply can exhaust the stack.
constexpr int kMaxDepth = 32;

const TJson& NullJson()
{
    static const TJson null;
    return null;
}

void AppendUtf8(String& Out, unsigned long Code)
{
    if (Code < 0x80) {
        Out += static_cast<char>(Code);
    } else if (Code < 0x800) {
        Out += static_cast<char>(0xC0 | (Code >> 6));
        Out += static_cast<char>(0x80 | (Code & 0x3F));
    } else if (Code < 0x10000) {
        Out += static_cast<char>(0xE0 | (Code >> 12));
        Out += static_cast<char>(0x80 | ((Code >> 6) & 0x3F));
        Out += static_cast<char>(0x80 | (Code & 0x3F));
    } else {
        Out += static_cast<char>(0xF0 | (Code >> 18));
        Out += static_cast<char>(0x80 | ((Code >> 12) & 0x3F));
        Out += static_cast<char>(0x80 | ((Code >> 6) & 0x3F));
        Out += static_cast<char>(0x80 | (Code & 0x3F));
    }
}

}  // namespace

class TJsonReader {
public:
    explicit TJsonReader(const String& Text) : FText(Text) {}

    bool ReadDocument(TJson& Value, String& Why)
    {
        bool ok = ReadValue(Value, 0) && (SkipBlanks(), FAt == FText.size());
        if (!ok) Why = "not JSON (at octet " + std::to_string(FAt) + ")";
        return ok;
    }

private:
    const String& FText;
    size_t FAt = 0;

    void SkipBlanks()
    {
        while (FAt < FText.size() && (FText[FAt] == ' ' || FText[FAt] == '\t' || FText[FAt] == '\r' || FText[FAt] == '\n'))
            ++FAt;
    }
    bool Take(char c)
    {
        SkipBlanks();
        if (FAt < FText.size() && FText[FAt] == c) return ++FAt, true;
        return false;
    }
    bool TakeWord(const char* Word)
    {
        const String word = Word;
        if (FText.compare(FAt, word.size(), word) != 0) return false;
        FAt += word.size();
        return true;
    }

    bool ReadValue(TJson& Value, int Depth)
    {
        if (Depth > kMaxDepth) return false;
        SkipBlanks();
        if (FAt >= FText.size()) return false;
        const char c = FText[FAt];
        if (c == '{') return ReadObject(Value, Depth);
        if (c == '[') return ReadArray(Value, Depth);
        if (c == '"') return Value.FKind = TJson::jsonString, ReadString(Value.FText);
        for (const char* word : {"true", "false"})
            if (TakeWord(word)) return Value.FKind = TJson::jsonBool, Value.FText = word, true;
        if (TakeWord("null")) return Value.FKind = TJson::jsonNull, true;
        return ReadNumber(Value);
    }

    bool ReadObject(TJson& Value, int Depth)
    {
        Value.FKind = TJson::jsonObject;
        ++FAt;
        if (Take('}')) return true;
        do {
            String name;
            SkipBlanks();
            if (FAt >= FText.size() || FText[FAt] != '"' || !ReadString(name) || !Take(':')) return false;
            if (!ReadValue(Value.FMembers[name], Depth + 1)) return false;
        } while (Take(','));
        return Take('}');
    }

    bool ReadArray(TJson& Value, int Depth)
    {
        Value.FKind = TJson::jsonArray;
        ++FAt;
        if (Take(']')) return true;
        do {
            Value.FItems.emplace_back();
            if (!ReadValue(Value.FItems.back(), Depth + 1)) return false;
        } while (Take(','));
        return Take(']');
    }

    bool ReadHex4(unsigned long& Code)
    {
        if (FAt + 4 > FText.size()) return false;
        char* end = nullptr;
        const String digits = FText.substr(FAt, 4);
        Code = std::strtoul(digits.c_str(), &end, 16);
        if (end != digits.c_str() + 4) return false;
        FAt += 4;
        return true;
    }

    bool ReadString(String& Out)
    {
        ++FAt;
        while (FAt < FText.size()) {
            const char c = FText[FAt++];
            if (c == '"') return true;
            if (static_cast<unsigned char>(c) < 0x20) return false;
            if (c != '\\') {
                Out += c;
                continue;
            }
            if (FAt >= FText.size()) return false;
            const char e = FText[FAt++];
            static const String kPlain = "\"\\/bfnrt", kMeaning = "\"\\/\b\f\n\r\t";
            if (const auto at = kPlain.find(e); at != String::npos) {
                Out += kMeaning[at];
            } else if (e == 'u') {
                unsigned long code = 0, low = 0;
                if (!ReadHex4(code)) return false;
                // A surrogate pair is one character.
                if (code >= 0xD800 && code < 0xDC00 && TakeWord("\\u") && ReadHex4(low) && low >= 0xDC00 && low < 0xE000)
                    code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
                AppendUtf8(Out, code);
            } else {
                return false;
            }
        }
        return false;
    }

    bool ReadNumber(TJson& Value)
    {
        const size_t start = FAt;
        while (FAt < FText.size() && String("+-0123456789.eE").find(FText[FAt]) != String::npos) ++FAt;
        Value.FText = FText.substr(start, FAt - start);
        char* end = nullptr;
        std::strtod(Value.FText.c_str(), &end);
        Value.FKind = TJson::jsonNumber;
        return !Value.FText.empty() && end == Value.FText.c_str() + Value.FText.size();
    }
};

const TJson& TJson::operator[](const String& Name) const
{
    const auto found = FMembers.find(Name);
    return found == FMembers.end() ? NullJson() : found->second;
}

long long TJson::Integer(long long Default) const
{
    return FKind == jsonNumber ? static_cast<long long>(std::strtod(FText.c_str(), nullptr)) : Default;
}

double TJson::Number() const
{
    return FKind == jsonNumber ? std::strtod(FText.c_str(), nullptr) : 0;
}

std::vector<String> TJson::Strings() const
{
    if (FKind == jsonString) return {FText};
    std::vector<String> strings;
    for (const TJson& item : FItems)
        if (item.FKind == jsonString) strings.push_back(item.FText);
    return strings;
}

bool TJson::Parse(const String& Text, TJson& Value, String& Why)
{
    Value = TJson();
    return TJsonReader(Text).ReadDocument(Value, Why);
}
