// The quick check (one session: connect, greeting, log-in, STAT, QUIT, every step judged) against
// a bare session of this program's own doing the same on the same Dovecot: blocking Winsock, and
// for pop3s the same TLS engine over it with the certificate verified, nothing else. Plain text
// and pop3s; the sides take turns and the fastest of each counts.
#include <winsock.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

#include "check/Pop3Check.h"
#include "net/TlsCertificate.h"
#include "net/TlsSession.h"
#include "support/BareSession.h"
#include "support/Clock.h"
#include "support/Pop3Server.h"
#include "wait/Wait.h"

namespace {

const int Runs = 30;

bool LogInStatQuit(const std::function<bool(const std::string&, std::string&)>& command, std::string greeting)
{
    std::string reply;
    return !greeting.empty() && greeting[0] == '+' && command(std::string("USER ") + kPop3Small.user, reply) &&
           command(std::string("PASS ") + kPop3Small.pass, reply) && command("STAT", reply) && command("QUIT", reply);
}

bool BarePlain(int port)
{
    const SOCKET s = BareConnection(port);
    if (s == INVALID_SOCKET) return false;
    TBareSession session(s);
    std::string greeting;
    session.ReadLine(greeting);
    const bool done = LogInStatQuit([&](const std::string& c, std::string& r) { return session.Command(c, r); }, greeting);
    closesocket(s);
    return done;
}

// Blocking Winsock under the project's TLS engine: the handshake, the certificate verified for
// "localhost" against the test root, then lines in records.
class TBareTls {
public:
    TBareTls(SOCKET s) : FSocket(s), FTls("localhost") {}

    bool Handshake(const TCertificateCheck& check)
    {
        String out;
        if (!FTls.Start(out) || !Send(out)) return false;
        for (;;) {
            char buffer[16384];
            const int n = recv(FSocket, buffer, sizeof buffer, 0);
            if (n <= 0) return false;
            out.clear();
            const TTlsSession::TResult result = FTls.Handshake(buffer, n, out);
            if (!out.empty() && !Send(out)) return false;
            if (result == TTlsSession::tlsDone) break;
            if (result != TTlsSession::tlsNeedMore) return false;
        }
        // Bytes after the handshake's last record wait in the engine.
        String ignored;
        FTls.Decrypt("", 0, FPlain, ignored);
        return check.Verify(FTls.PeerCertificate(), "localhost").Problem == TCertificateProblem::None;
    }

    bool ReadLine(std::string& line)
    {
        for (;;) {
            const size_t lf = FPlain.find('\n');
            if (lf != String::npos) {
                line.assign(FPlain, 0, lf > 0 && FPlain[lf - 1] == '\r' ? lf - 1 : lf);
                FPlain.erase(0, lf + 1);
                return true;
            }
            char buffer[16384];
            const int n = recv(FSocket, buffer, sizeof buffer, 0);
            String out;
            if (n <= 0 || FTls.Decrypt(buffer, n, FPlain, out) == TTlsSession::tlsFailed) return false;
        }
    }

    bool Command(const std::string& command, std::string& reply)
    {
        const std::string line = command + "\r\n";
        return Send(FTls.Encrypt(line.data(), static_cast<int>(line.size()))) && ReadLine(reply) && !reply.empty() &&
               reply[0] == '+';
    }

private:
    bool Send(const String& bytes)
    {
        return send(FSocket, bytes.data(), static_cast<int>(bytes.size()), 0) == static_cast<int>(bytes.size());
    }

    SOCKET FSocket;
    TTlsSession FTls;
    String FPlain;
};

bool BareTls(int port, const TCertificateCheck& check)
{
    const SOCKET s = BareConnection(port);
    if (s == INVALID_SOCKET) return false;
    TBareTls session(s);
    std::string greeting;
    const bool done = session.Handshake(check) && session.ReadLine(greeting) &&
                      LogInStatQuit([&](const std::string& c, std::string& r) { return session.Command(c, r); }, greeting);
    closesocket(s);
    return done;
}

bool Quick(TPop3Check& check)
{
    const TCheckReport report = check.Run();
    if (report.ExitCode() == 0) return true;
    std::fprintf(stderr, "check_quick_bench: the quick check's exit code is %d\n", report.ExitCode());
    return false;
}

// The fastest of Runs turns of each side, or a negative ratio when a side failed.
double Ratio(const char* name, const std::function<bool()>& check, const std::function<bool()>& bare)
{
    double best = 1e9, floor = 1e9;
    for (int run = 0; run < Runs; ++run) {
        double start = WallSeconds();
        if (!check()) return -1;
        best = std::min(best, WallSeconds() - start);
        start = WallSeconds();
        if (!bare()) {
            std::fprintf(stderr, "check_quick_bench: the bare %s session failed\n", name);
            return -1;
        }
        floor = std::min(floor, WallSeconds() - start);
    }
    std::printf("%-8s quick check %8.2f ms, bare session %8.2f ms (best of %d)\n", name, best * 1000, floor * 1000, Runs);
    return best / floor;
}

}  // namespace

int main()
{
    WSADATA data;
    WSAStartup(MAKEWORD(1, 1), &data);
    std::string why;
    const int plainPort = Pop3ServerPort(&why, false);
    const int tlsPort = Pop3ServerPort(&why, true);
    if (plainPort == 0 || tlsPort == 0) {
        std::fprintf(stderr, "%s\n", why.c_str());
        return 1;
    }
    const String caFile = Pop3ServerFile(std::getenv("POP3_SERVER_DIR"), "pki\\ca.pem");
    TComponent owner(nullptr);
    auto* check = new TPop3Check(&owner);
    check->SetWait(new TWait(&owner));
    check->SetProfile(TCheckProfile::Quick);
    // The bare session is plain text: so is the check's, as --no-stls asks.
    check->SetPlainText(true);
    TPop3Account account;
    account.Host = kPop3Host;
    account.Port = std::to_string(plainPort);
    account.UserName = kPop3Small.user;
    account.PassWord = TPop3Secret(kPop3Small.pass);
    check->SetAccount(account);
    const double plain = Ratio("plain", [&] { return Quick(*check); }, [&] { return BarePlain(plainPort); });

    account.Host = "localhost";  // the name the test certificate carries
    account.Port = std::to_string(tlsPort);
    account.Security = pop3Tls;
    account.CAFile = caFile;
    check->SetAccount(account);
    TCertificateCheck roots;
    if (!roots.UseCAFile(caFile).empty()) return 1;
    const double tls = Ratio("pop3s", [&] { return Quick(*check); }, [&] { return BareTls(tlsPort, roots); });
    if (plain < 0 || tls < 0) return 1;
    std::printf("BENCH check_quick_vs_bare_session %.2f\n", plain);
    std::printf("BENCH check_quick_tls_vs_bare_session %.2f\n", tls);
    return 0;
}
