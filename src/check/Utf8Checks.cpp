// UTF8 and LANG (RFC 6856), where CAPA lists them: each in a session of its own that sends
// nothing of the account.
#include <algorithm>
#include <sstream>

#include "check/Pop3Check.h"
#include "pop3/Pop3Text.h"

namespace {

// A user name in UTF-8 that no account has, and its ASCII twin: no password ever follows them.
const String MadeUpUtf8User = "pop3check-\xC3\xBC" "ber";  // "pop3check-über"
const String MadeUpAsciiUser = "pop3check-uber";
// A command no server knows, answered "-ERR" in the language chosen.
const char* const UnknownCommand = "XVARNEL";

// Whether CAPA's line for Capability lists Argument ("UTF8 USER"), in any case.
bool ListsArgument(const std::vector<String>& Capabilities, const String& Capability, const String& Argument)
{
    for (const String& line : Capabilities) {
        if (Pop3Text::CommandWord(line) != Capability) continue;
        std::istringstream words(line);
        String word;
        words >> word;
        while (words >> word)
            if (SameText(word, Argument)) return true;
    }
    return false;
}

String TagOf(const String& ListingLine)
{
    return ListingLine.substr(0, ListingLine.find(' '));
}

// The listing's tags, separated by commas.
String Tags(const std::vector<String>& Listing)
{
    String tags;
    for (const String& line : Listing) tags += (tags.empty() ? "" : ", ") + TagOf(line);
    return tags;
}

// The language whose "-ERR" text most surely differs from the default's: i-default's text is
// English, so the first that is not English, else the first but i-default; "" when none.
String LanguageToChoose(const std::vector<String>& Listing)
{
    String other;
    for (const String& line : Listing) {
        const String tag = TagOf(line);
        const String primary = tag.substr(0, tag.find('-'));
        if (SameText(tag, "i-default")) continue;
        if (!SameText(primary, "en") && !SameText(primary, "i")) return tag;
        if (other.empty()) other = tag;
    }
    return other;
}

}  // namespace

std::unique_ptr<TPop3Client> TPop3Check::ExtensionSession(const String& Capability,
                                                          std::initializer_list<const TCheckDef*> Which)
{
    if (!Listed(Capability)) {
        Skip(Which, "not listed");
        return nullptr;
    }
    std::unique_ptr<TPop3Client> session = NewSession(FAccount.Security);
    if (session->Connect()) return session;
    Skip(Which, "no session: " + FailureOf(*session));
    return nullptr;
}

void TPop3Check::CheckUtf8()
{
    std::unique_ptr<TPop3Client> session = ExtensionSession("UTF8", {&Checks::Utf8Answered, &Checks::Utf8UserName});
    if (!session) return;
    size_t mark = Mark();
    if (!session->Utf8()) {
        Add(Checks::Utf8Answered, TCheckVerdict::Fail, "listed in CAPA, but: " + FailureOf(*session), mark);
        return Skip({&Checks::Utf8UserName}, "UTF8 failed");
    }
    Add(Checks::Utf8Answered, TCheckVerdict::Pass, session->LastResponse(), mark);
    if (!ListsArgument(FFacts.Capabilities, "UTF8", "USER"))
        return Skip({&Checks::Utf8UserName}, "CAPA's UTF8 has no USER argument: no user names in UTF-8 offered");
    // The client sends its user name in UTF-8 from the system's code page.
    String name;
    if (!Utf8Decode(MadeUpUtf8User, name) || name.find('?') != String::npos)
        return Skip({&Checks::Utf8UserName}, "the system's code page cannot hold a user name to try in UTF-8");
    // With UTF8 USER listed the server takes UTF-8 in USER. Without an account in UTF-8 a made-up
    // name shows it: one refused where its ASCII twin is taken was refused for its UTF-8.
    mark = Mark();
    session->SetUserName(name);
    if (session->User()) {
        Add(Checks::Utf8UserName, TCheckVerdict::Pass,
            "USER " + MadeUpUtf8User + " answered +OK (a made-up name: no password sent)", mark);
    } else if (session->Failure() != TPop3Failure::ErrReply) {
        Add(Checks::Utf8UserName, TCheckVerdict::Fail, "USER in UTF-8: " + FailureOf(*session), mark);
    } else {
        session->SetUserName(MadeUpAsciiUser);
        if (session->User())
            Add(Checks::Utf8UserName, TCheckVerdict::Fail,
                "USER " + MadeUpUtf8User + " refused, USER " + MadeUpAsciiUser + " answered +OK", mark);
        else
            Add(Checks::Utf8UserName, TCheckVerdict::Skip,
                "made-up user names are refused in ASCII too: only an account in UTF-8 could show more", mark);
    }
    session->Quit();
}

void TPop3Check::CheckLang()
{
    std::unique_ptr<TPop3Client> session = ExtensionSession("LANG", {&Checks::LangListing, &Checks::LangTakesEffect});
    if (!session) return;
    size_t mark = Mark();
    const bool listed = session->Lang("");
    std::vector<String> listing;
    for (int i = 0; i < session->Languages().Count(); ++i) listing.push_back(session->Languages()[i]);
    const auto bad = std::find_if(listing.begin(), listing.end(),
                                  [](const String& line) { return !CheckText::IsLanguageListing(line); });
    const bool withDefault = std::any_of(listing.begin(), listing.end(),
                                         [](const String& line) { return SameText(TagOf(line), "i-default"); });
    const bool wellFormed = listed && !listing.empty() && bad == listing.end() && withDefault;
    if (session->Failure() == TPop3Failure::OverBound)
        Add(Checks::LangListing, TCheckVerdict::Fail,
            "LANG's listing passed " + IntToStr(static_cast<long long>(session->Limits().LanguageLines)) +
                " lines; " + IntToStr(static_cast<long long>(listing.size())) + " received",
            mark);
    else if (!listed && session->Failure() == TPop3Failure::ErrReply)
        // A server may fail to list its languages; one that lists LANG and never can is no help.
        Add(Checks::LangListing, TCheckVerdict::Warn, "listed in CAPA, but: " + session->LastResponse(), mark);
    else if (!listed)
        Add(Checks::LangListing, TCheckVerdict::Fail, FailureOf(*session), mark);
    else if (bad != listing.end())
        Add(Checks::LangListing, TCheckVerdict::Fail, "not a language tag and its description: '" + *bad + "'", mark);
    else if (!withDefault)
        Add(Checks::LangListing, TCheckVerdict::Fail, "i-default not listed", mark);
    else
        Add(Checks::LangListing, TCheckVerdict::Pass, IntToStr(listing.size()) + " languages: " + Tags(listing), mark);
    if (!wellFormed) return Skip({&Checks::LangTakesEffect}, "no well-formed listing to choose from");
    const String tag = LanguageToChoose(listing);
    if (tag.empty()) return Skip({&Checks::LangTakesEffect}, "no language listed but i-default");

    mark = Mark();
    const auto refusal = [&] {
        const bool refused = !session->SendRaw(UnknownCommand) && session->Failure() == TPop3Failure::ErrReply;
        return refused ? session->LastResponse() : String();
    };
    const String before = refusal();
    if (before.empty()) return Skip({&Checks::LangTakesEffect}, UnknownCommand + String(" not refused"));
    if (!session->Lang(tag))
        return Add(Checks::LangTakesEffect, TCheckVerdict::Fail, "LANG " + tag + ", listed: " + FailureOf(*session),
                   mark);
    // The reply names the language chosen, the tag asked for or one within its range.
    const String chosen = CheckText::ChosenLanguage(session->LastResponse());
    if (!SameText(chosen, tag) && !SameText(chosen.substr(0, tag.size() + 1), tag + "-"))
        return Add(Checks::LangTakesEffect, TCheckVerdict::Fail, "the reply to LANG " + tag + " names no language of it",
                   mark);
    const String after = refusal();
    if (after.empty()) return Skip({&Checks::LangTakesEffect}, UnknownCommand + String(" not refused after LANG"));
    // The same text may be right (a language whose messages are not translated), and a verdict
    // never rests on wording: an unchanged text is shown for a person to judge, never failed.
    if (after == before)
        Add(Checks::LangTakesEffect, TCheckVerdict::Warn, "the -ERR text in " + tag + " is the one before LANG", mark);
    else
        Add(Checks::LangTakesEffect, TCheckVerdict::Pass, "in " + chosen + ": " + after, mark);
    session->Quit();
}
