// The server check's mailbox scan of the 10,000-message mailbox on Dovecot: through PIPELINING
// against one command at a time, and against a bare floor, a plain Winsock session of this
// program's own that writes the same RETR commands in the same batches and only counts the
// replies. The three take turns a few times and the fastest run of each counts.
#include <winsock.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "check/MailboxScan.h"
#include "support/BareSession.h"
#include "support/BenchClient.h"
#include "support/Clock.h"

namespace {

const int Runs = 3;

// One status line, and the data up to "." when it is positive and multi-line.
bool SkipReply(TBareSession& session, bool multiLine)
{
    std::string line;
    if (!session.ReadLine(line)) return false;
    if (!multiLine || line.empty() || line[0] != '+') return true;
    while (session.ReadLine(line))
        if (line == ".") return true;
    return false;
}

// The floor's session, logged in, with the server's mailbox at hand (STAT) as the client's is;
// INVALID_SOCKET when it cannot be had.
SOCKET OpenBare(int port)
{
    const SOCKET s = BareConnection(port);
    if (s == INVALID_SOCKET) return s;
    TBareSession session(s);
    std::string line;
    if (session.ReadLine(line) && session.Command(std::string("USER ") + kPop3Scan.user, line) &&
        session.Command(std::string("PASS ") + kPop3Scan.pass, line) && session.Command("STAT", line))
        return s;
    closesocket(s);
    return INVALID_SOCKET;
}

// The floor's scan in seconds: the same RETR commands in the same batches, replies only counted.
double BareScan(TBareSession& session, const TListing& listing, size_t& replies)
{
    replies = 0;
    session.Receives = 0;
    const double start = WallSeconds();
    for (size_t from = 0; from < listing.size(); from += kScanBatchSize) {
        const size_t to = std::min(listing.size(), from + kScanBatchSize);
        std::string batch;
        for (size_t i = from; i < to; ++i) batch += "RETR " + std::to_string(listing[i].Number) + "\r\n";
        if (!session.Send(batch)) break;
        for (size_t i = from; i < to && SkipReply(session, true); ++i) ++replies;
    }
    return WallSeconds() - start;
}

double ClientScan(TPop3Client& client, const TListing& listing, bool pipelined, size_t& scanned)
{
    const double start = WallSeconds();
    const TScanFindings found = ScanMailbox(client, listing, pipelined);
    const double seconds = WallSeconds() - start;
    scanned = found.Scanned;
    if (!found.Error.empty() || !found.SizeMismatches.empty())
        std::fprintf(stderr, "check_scan_bench: the scan found %s%s\n", found.Error.c_str(),
                     found.SizeMismatches.empty() ? "" : found.SizeMismatches.front().c_str());
    return seconds;
}

bool WholeScan(const char* what, size_t got, const TListing& listing)
{
    if (got == listing.size()) return true;
    std::fprintf(stderr, "check_scan_bench: %s got %zu of %zu messages\n", what, got, listing.size());
    return false;
}

}  // namespace

int main()
{
    WSADATA data;
    WSAStartup(MAKEWORD(1, 1), &data);
    TComponent owner(nullptr);
    TPop3Client* client = NewBenchClient(owner, kPop3Scan.user, kPop3Scan.pass);
    if (!client) return 1;
    client->SetTimeOut(60);
    String octets;
    TListing listing;
    if (!client->MultiLineOctets("LIST", octets) ||
        !CheckText::ParseListing(CheckText::SplitLines(octets), listing) ||
        listing.size() != static_cast<size_t>(kPop3Scan.messages)) {
        std::fprintf(stderr, "check_scan_bench: no listing of the %s mailbox (%s)\n", kPop3Scan.user,
                     client->LastResponse().c_str());
        return 1;
    }
    const SOCKET bareSocket = OpenBare(std::stoi(client->Port()));
    if (bareSocket == INVALID_SOCKET) {
        std::fprintf(stderr, "check_scan_bench: the bare floor cannot log in\n");
        return 1;
    }
    TBareSession floorSession(bareSocket);
    double pipelined = 1e9, sequential = 1e9, bare = 1e9;
    for (int run = 0; run < Runs; ++run) {
        size_t scanned = 0, replies = 0;
        const double one = ClientScan(*client, listing, true, scanned);
        if (!WholeScan("the pipelined scan", scanned, listing)) return 1;
        const double each = ClientScan(*client, listing, false, scanned);
        if (!WholeScan("the scan one command at a time", scanned, listing)) return 1;
        const double floor = BareScan(floorSession, listing, replies);
        if (!WholeScan("the bare floor", replies, listing)) return 1;
        std::printf("run %d: pipelined %.3f s, one at a time %.3f s, bare floor %.3f s (%lld receives)\n", run + 1, one,
                    each, floor, floorSession.Receives);
        pipelined = std::min(pipelined, one);
        sequential = std::min(sequential, each);
        bare = std::min(bare, floor);
    }
    client->Quit();
    std::string bye;
    floorSession.Command("QUIT", bye);
    closesocket(bareSocket);
    std::printf("check scan of %zu messages, best of %d runs, batches of %zu commands\n", listing.size(), Runs,
                kScanBatchSize);
    std::printf("%-36s %8.3f s\n", "pipelined (TPop3Check's scan)", pipelined);
    std::printf("%-36s %8.3f s\n", "one command at a time", sequential);
    std::printf("%-36s %8.3f s\n", "bare Winsock floor, same batches", bare);
    std::printf("BENCH check_scan_pipelined_vs_sequential %.2f\n", pipelined / sequential);
    std::printf("BENCH check_scan_vs_bare_floor %.2f\n", pipelined / bare);
    return 0;
}
