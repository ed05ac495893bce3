#include "check/FakePop3Server.h"

#include <algorithm>
#include <cstdlib>
#include <sstream>

namespace {

std::string Upper(std::string text)
{
    for (char& c : text)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return text;
}

// Each data line that begins with "." gets one more, and the reply its terminator.
std::string Stuffed(const std::string& octets)
{
    std::string out;
    for (size_t start = 0; start < octets.size();) {
        size_t end = octets.find('\n', start);
        end = end == std::string::npos ? octets.size() : end + 1;
        if (octets[start] == '.') out += '.';
        out += octets.substr(start, end - start);
        start = end;
    }
    return out + ".\r\n";
}

}  // namespace

TFakePop3Server::TFakePop3Server(std::string user, std::string password, TFakeFaults faults)
    : FUser(std::move(user)), FPassword(std::move(password)), FFaults(std::move(faults))
{
    FMessages = {
        "Subject: one\r\nFrom: a@example.org\r\n\r\nfirst body\r\n.a line with a dot\r\n",
        "Subject: two\r\n\r\nsecond body\r\n",
        "Subject: three\r\n\r\nthird body\r\nand more\r\n",
    };
}

PeerScript::TBatchAnswer TFakePop3Server::Session()
{
    auto session = std::make_shared<TSession>();
    FSessions.push_back(session);
    return [this, session](const std::vector<std::string>& lines) {
        if (lines.empty()) return std::string(FFaults.NoTimeStamp ? "+OK fake POP3 ready\r\n" : "+OK fake POP3 ready <1.2@fake>\r\n");
        std::vector<std::string> replies;
        for (const std::string& line : lines) replies.push_back(Answer(*session, line));
        if (FFaults.PipelineReversed) std::reverse(replies.begin(), replies.end());
        std::string all;
        for (const std::string& reply : replies) all += reply;
        return all;
    };
}

bool TFakePop3Server::Held(const TSession& session) const
{
    for (const std::weak_ptr<TSession>& other : FSessions) {
        const std::shared_ptr<TSession> alive = other.lock();
        if (alive && alive.get() != &session && alive->LoggedIn) return true;
    }
    return false;
}

std::string TFakePop3Server::Admit(TSession& session)
{
    const bool held = Held(session);
    if (held && FFaults.LoginDelayRefuses) return "-ERR [LOGIN-DELAY] not so soon\r\n";
    if (held && !FFaults.NoLock) return "-ERR [IN-USE] the mailbox is locked\r\n";
    session.SeesOther = held;
    session.LoggedIn = true;
    return "+OK logged in\r\n";
}

int TFakePop3Server::MessageNumber(const TSession& session, const std::string& argument) const
{
    if (argument.size() > 9) return 0;
    const int number = std::atoi(argument.c_str());
    return Exists(session, number) ? number : 0;
}

bool TFakePop3Server::Exists(const TSession& session, int number) const
{
    const int last = static_cast<int>(FMessages.size());
    return number >= 1 && number <= last && !FDeleted.count(number) && !session.Marked.count(number) &&
           !(session.SeesOther && number == last);
}

int64_t TFakePop3Server::ListedSize(int number) const
{
    return static_cast<int64_t>(FMessages[number - 1].size()) + (number == 2 ? FFaults.ListedExtra : 0);
}

std::string TFakePop3Server::ListedSizeText(int number) const
{
    return FFaults.ListedSizes.empty() ? std::to_string(ListedSize(number)) : FFaults.ListedSizes[number - 1];
}

std::string TFakePop3Server::Message(int number, int bodyLines) const
{
    const std::string& all = FMessages[number - 1];
    if (bodyLines < 0) return all;
    size_t end = all.find("\r\n\r\n") + 4;
    for (int i = 0; i < bodyLines && end < all.size(); ++i) end = all.find("\r\n", end) + 2;
    return all.substr(0, end);
}

std::string TFakePop3Server::Answer(TSession& session, const std::string& line)
{
    std::istringstream words(line);
    std::string word, first, second;
    words >> word >> first >> second;
    word = Upper(word);
    if (session.AuthPending) {
        session.AuthPending = false;
        return line != "*" ? Admit(session) : "-ERR [AUTH] no\r\n";
    }
    if (word == "AUTH" && !session.LoggedIn) {
        const std::string mechanism = Upper(first);
        session.AuthPending = mechanism == "CRAM-MD5";
        if (session.AuthPending) return "+ PDEuMkBmYWtlPg==\r\n";  // "<1.2@fake>"
        return mechanism == "XOAUTH2" && !second.empty() ? Admit(session) : "-ERR [AUTH] not here\r\n";
    }
    if (word == "CAPA" && FFaults.CapaRefused) return "-ERR Unknown command.\r\n";
    if (word == "CAPA") {
        std::string reply = "+OK\r\n";
        for (const std::string& capability : FFaults.Capabilities) reply += capability + "\r\n";
        return reply + ".\r\n";
    }
    if (word == "QUIT") {
        FDeleted.insert(session.Marked.begin(), session.Marked.end());
        session.LoggedIn = false;  // the lock goes with the session
        return "+OK bye\r\n";
    }
    if (word == "STLS") return FFaults.StlsRefused ? "-ERR not now\r\n" : "-ERR no TLS here\r\n";
    if (word == "UTF8" && !session.LoggedIn) return FFaults.Utf8Refused ? "-ERR not now\r\n" : "+OK UTF-8 mode\r\n";
    if (word == "LANG" && first.empty()) {
        std::string reply = "+OK Language listing follows:\r\n";
        for (const std::string& language : FFaults.Languages) reply += language + "\r\n";
        return reply + ".\r\n";
    }
    if (word == "LANG") {
        if (first != "es") return "-ERR unknown language\r\n";
        session.Spanish = !FFaults.LanguageUnchanged;
        return "+OK es Idioma cambiado\r\n";
    }
    const bool ascii = std::all_of(line.begin(), line.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    if (word == "USER" && !session.LoggedIn && !ascii && FFaults.Utf8UserRefused) return "-ERR no UTF-8 here\r\n";
    if (word == "USER" && !session.LoggedIn) {
        session.UserGiven = first == FUser;
        return "+OK\r\n";
    }
    if (word == "PASS" && !session.LoggedIn) {
        const bool right = session.UserGiven && line.size() > 5 && line.substr(5) == FPassword;
        return right ? Admit(session) : "-ERR [AUTH] no\r\n";
    }
    const std::vector<std::string> transaction{"STAT", "LIST", "UIDL", "RETR", "TOP", "DELE", "NOOP", "RSET"};
    const bool known = std::find(transaction.begin(), transaction.end(), word) != transaction.end();
    if (word == "USER" || word == "PASS") return "-ERR already logged in\r\n";
    if (!known && !FFaults.UnknownReply.empty()) return FFaults.UnknownReply + "\r\n";
    if (!known && FFaults.UnknownAnsweredOk) return "+OK\r\n";
    if (!known) return session.Spanish ? "-ERR Comando desconocido.\r\n" : "-ERR Unknown command.\r\n";
    if (!session.LoggedIn) return "-ERR [AUTH] log in first\r\n";
    if (word == "NOOP") return "+OK\r\n";
    if (word == "RSET") {
        if (FFaults.RsetRestores) session.Marked.clear();
        return "+OK\r\n";
    }
    const bool all = first.empty() && (word == "LIST" || word == "UIDL");
    if ((word == "STAT" && FFaults.StatRefused) || (word == "LIST" && all && FFaults.ListRefused))
        return "-ERR not now\r\n";
    if (word == "STAT" && !FFaults.StatReply.empty()) return FFaults.StatReply + "\r\n";
    if (word == "STAT" || all) {
        int64_t count = 0, size = 0;
        std::string listing;
        for (int n = 1; n <= static_cast<int>(FMessages.size()); ++n) {
            const bool countedMarked = word == "STAT" && FFaults.StatCountsMarked && session.Marked.count(n);
            if (!Exists(session, n) && !countedMarked) continue;
            ++count;
            size += ListedSize(n);
            if (word == "UIDL" && FFaults.UidlListingCut && n == 2) {
                listing += "2\r\n";
                continue;
            }
            listing += std::to_string(n) + " " + (word == "UIDL" ? FFaults.Uids[n - 1] : ListedSizeText(n)) + "\r\n";
        }
        if (word == "STAT") return "+OK " + std::to_string(count) + " " + std::to_string(size + FFaults.StatExtra) + "\r\n";
        return "+OK\r\n" + listing + ".\r\n";
    }
    const int number = MessageNumber(session, first);
    if (number == 0) return "-ERR no such message\r\n";
    if (word == "LIST") return "+OK " + first + " " + ListedSizeText(number) + "\r\n";
    if (word == "UIDL") return "+OK " + first + " " + FFaults.Uids[number - 1] + "\r\n";
    if (word == "DELE") {
        session.Marked.insert(number);
        return "+OK marked\r\n";
    }
    if (word == "RETR" && number == FFaults.RetrRefused) return "-ERR cannot read it now\r\n";
    if (word == "RETR" && number == 3 && FFaults.RetrPadding) {
        std::string padded = Message(number, -1);
        for (size_t added = 0; added < FFaults.RetrPadding; added += 1000) padded += std::string(998, 'x') + "\r\n";
        return "+OK\r\n" + Stuffed(padded);
    }
    if (word == "RETR") return "+OK\r\n" + Stuffed(Message(number, -1));
    const int lines = std::atoi(second.c_str());
    return "+OK\r\n" + Stuffed(Message(number, FFaults.TopGivesBody ? lines + 1 : lines));
}
