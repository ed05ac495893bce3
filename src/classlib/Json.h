// JSON (RFC 8259) read into a small tree: a provider's answers, a report read back. Both are
// ordinary input: the text's length is bounded by whoever read it, the nesting here.
#pragma once

#include <map>
#include <vector>

#include "classlib/SysUtils.h"

class TJson {
public:
    enum TKind { jsonNull, jsonBool, jsonNumber, jsonString, jsonArray, jsonObject };

    TKind Kind() const { return FKind; }
    // The member Name of an object; a null value when there is none or this is no object.
    const TJson& operator[](const String& Name) const;
    // A string's text; a number's text as written; "" for anything else.
    const String& Text() const { return FText; }
    // A number as a whole number (fractions dropped); Default for anything else.
    long long Integer(long long Default = 0) const;
    // A number as written; 0 for anything else.
    double Number() const;
    bool IsTrue() const { return FKind == jsonBool && FText == "true"; }
    const std::vector<TJson>& Items() const { return FItems; }
    const std::map<String, TJson>& Members() const { return FMembers; }
    // A string, or an array's strings, as a list (JWT "aud" takes either form).
    std::vector<String> Strings() const;

    // False, with the reason in Why, unless Text is one JSON value and nothing else.
    static bool Parse(const String& Text, TJson& Value, String& Why);

private:
    friend class TJsonReader;
    TKind FKind = jsonNull;
    String FText;
    std::vector<TJson> FItems;
    std::map<String, TJson> FMembers;
};
