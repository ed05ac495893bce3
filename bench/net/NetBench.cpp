// The socket component against plain Winsock, on loopback, in one run:
//   (a) 100,000 lines of 12 bytes and (b) 10 MB of 76-character lines read with ReadLine,
//       against a reader that takes the same bytes in 64 KiB receives and splits the lines;
//   (c) 100 MB sent with Send in 64 KiB pieces, against plain blocking send;
//   (d) the lines of (a) over ::1, against the plain reader over ::1;
//   and the Winsock calls the component makes per line read.
// Each side runs a few times, each time for half a second or more (a short run repeated), so
// that a scheduling hiccup or the clock's grain cannot move the figure; the best of each is
// compared.
#include <winsock2.h>
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <thread>

#include "classlib/Application.h"
#include "net/WSocket.h"
#include "wait/Wait.h"
#include "support/Clock.h"

namespace {

const int Piece = 65536;
// Machines are shared: the best of several runs comes closest to what each side costs.
const int ReadRuns = 7;
const int SendRuns = 5;
// The shortest stretch one measurement of a side lasts.
const double MinSeconds = 0.5;

// ---- Counting the Winsock calls of the program's own thread ----------------------------------

DWORD MainThread;
long Calls;

template <typename F>
struct TCounted;
template <typename R, typename... A>
struct TCounted<R(WINAPI*)(A...)> {
    static inline R(WINAPI* Real)(A...);
    static R WINAPI Call(A... args)
    {
        if (GetCurrentThreadId() == MainThread) ++Calls;
        return Real(args...);
    }
};

// Points the program's import of `name` from wsock32.dll at a counting wrapper.
template <typename F>
void Count(const char* name, F)
{
    auto* base = reinterpret_cast<BYTE*>(GetModuleHandleA(nullptr));
    auto* nt = reinterpret_cast<IMAGE_NT_HEADERS*>(base + reinterpret_cast<IMAGE_DOS_HEADER*>(base)->e_lfanew);
    const IMAGE_DATA_DIRECTORY& imports = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    for (auto* dll = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR*>(base + imports.VirtualAddress); dll->Name; ++dll) {
        if (_stricmp(reinterpret_cast<char*>(base + dll->Name), "wsock32.dll") != 0) continue;
        auto* names = reinterpret_cast<IMAGE_THUNK_DATA*>(base + dll->OriginalFirstThunk);
        auto* slots = reinterpret_cast<IMAGE_THUNK_DATA*>(base + dll->FirstThunk);
        for (; names->u1.AddressOfData; ++names, ++slots) {
            if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal)) continue;
            auto* import = reinterpret_cast<IMAGE_IMPORT_BY_NAME*>(base + names->u1.AddressOfData);
            if (std::strcmp(reinterpret_cast<char*>(import->Name), name) != 0) continue;
            DWORD protection;
            VirtualProtect(&slots->u1.Function, sizeof slots->u1.Function, PAGE_READWRITE, &protection);
            TCounted<F>::Real = reinterpret_cast<F>(slots->u1.Function);
            slots->u1.Function = reinterpret_cast<ULONG_PTR>(&TCounted<F>::Call);
            VirtualProtect(&slots->u1.Function, sizeof slots->u1.Function, protection, &protection);
        }
    }
}

void CountWinsockCalls()
{
    MainThread = GetCurrentThreadId();
    Count("recv", &recv);
    Count("send", &send);
    Count("ioctlsocket", &ioctlsocket);
    Count("select", &select);
    Count("WSAAsyncSelect", &WSAAsyncSelect);
    Count("closesocket", &closesocket);
    Count("shutdown", &shutdown);
}

// ---- Loopback peers, each in a thread of its own ---------------------------------------------

// A loopback address of either family, "127.0.0.1" or "::1", at port.
TSocketAddress Loopback(const char* host, u_short port)
{
    std::vector<TSocketAddress> found;
    ResolveAddresses(host, found);
    found.front().SetPort(htons(port));
    return found.front();
}

class TPeer {
public:
    // `serve` gets the accepted connection.
    explicit TPeer(std::function<void(SOCKET)> serve, const char* host)
    {
        TSocketAddress address = Loopback(host, 0);
        FListener = socket(address.Family(), SOCK_STREAM, 0);
        bind(FListener, address.Get(), address.Length);
        listen(FListener, 1);
        getsockname(FListener, address.Get(), &address.Length);
        FPort = ntohs(reinterpret_cast<const sockaddr_in&>(address.Storage).sin_port);
        FThread = std::thread([this, serve] {
            SOCKET connection = accept(FListener, nullptr, nullptr);
            serve(connection);
            closesocket(connection);
        });
    }
    ~TPeer()
    {
        FThread.join();
        closesocket(FListener);
    }
    u_short Port() const { return FPort; }

private:
    SOCKET FListener;
    u_short FPort;
    std::thread FThread;
};

// Sends `bytes` and closes.
std::function<void(SOCKET)> Source(const std::string& bytes)
{
    return [&bytes](SOCKET s) {
        for (size_t sent = 0; sent < bytes.size();) {
            int n = send(s, bytes.data() + sent, static_cast<int>(std::min<size_t>(Piece, bytes.size() - sent)), 0);
            if (n <= 0) return;
            sent += n;
        }
        shutdown(s, 1);
        char rest[256];
        while (recv(s, rest, sizeof rest, 0) > 0) {
        }
    };
}

// Takes in `expected` bytes.
std::function<void(SOCKET)> Sink(size_t expected, std::atomic<size_t>& received)
{
    return [expected, &received](SOCKET s) {
        static char buffer[Piece];
        while (received < expected) {
            int n = recv(s, buffer, sizeof buffer, 0);
            if (n <= 0) return;
            received += n;
        }
    };
}

SOCKET PlainConnection(const char* host, u_short port)
{
    TSocketAddress address = Loopback(host, port);
    SOCKET s = socket(address.Family(), SOCK_STREAM, 0);
    connect(s, address.Get(), address.Length);
    return s;
}

// ---- The two sides of each comparison --------------------------------------------------------

std::string Lines(size_t count, size_t length)
{
    std::string bytes;
    for (size_t i = 0; i < count; ++i) {
        std::string line = std::to_string(i);
        line.resize(length - 2, 'x');
        bytes += line + "\r\n";
    }
    return bytes;
}

struct TReadResult {
    double Seconds;
    long Lines;
    long Calls;
};

TReadResult ReadWithComponent(const std::string& bytes, long lines, const char* host)
{
    TPeer peer(Source(bytes), host);
    TWait wait(nullptr);
    TWSocket socket(nullptr);
    socket.SetWaitCtrl(&wait);
    socket.SetPort(std::to_string(peer.Port()));
    socket.SetAddr(host);
    socket.Connect();
    socket.Wait(30, wsConnected);
    double start = WallSeconds();
    long calls = Calls;

    long read = 0;
    String line;
    while (read < lines) {
        socket.ReadLine(30, line);
        ++read;
    }
    TReadResult result{WallSeconds() - start, read, Calls - calls};
    if (socket.ReadCount() != static_cast<int32_t>(bytes.size())) std::printf("# ReadLine lost bytes\n");
    socket.Close();
    return result;
}

TReadResult ReadPlain(const std::string& bytes, long lines, const char* host)
{
    TPeer peer(Source(bytes), host);
    SOCKET s = PlainConnection(host, peer.Port());
    double start = WallSeconds();
    static char buffer[Piece];
    long read = 0;
    std::string line;
    while (read < lines) {
        int n = recv(s, buffer, sizeof buffer, 0);
        if (n <= 0) break;
        for (int i = 0; i < n; ++i) {
            if (buffer[i] == '\n') {
                ++read;
                line.clear();
            } else if (buffer[i] != '\r') {
                line += buffer[i];
            }
        }
    }
    TReadResult result{WallSeconds() - start, read, 0};
    closesocket(s);
    return result;
}

double SendWithComponent(const std::string& bytes)
{
    std::atomic<size_t> received{0};
    TPeer peer(Sink(bytes.size(), received), "127.0.0.1");
    TWait wait(nullptr);
    TWSocket socket(nullptr);
    socket.SetWaitCtrl(&wait);
    socket.SetPort(std::to_string(peer.Port()));
    socket.SetAddr("127.0.0.1");
    double start = WallSeconds();
    socket.Connect();
    socket.Wait(30, wsConnected);
    for (size_t sent = 0; sent < bytes.size(); sent += Piece)
        socket.Send(bytes.data() + sent, static_cast<int>(std::min<size_t>(Piece, bytes.size() - sent)));
    socket.FlushSend();
    while (received < bytes.size()) Application->ProcessMessagesOrIdle(5);
    double seconds = WallSeconds() - start;
    socket.Close();
    return seconds;
}

double SendPlain(const std::string& bytes)
{
    std::atomic<size_t> received{0};
    TPeer peer(Sink(bytes.size(), received), "127.0.0.1");
    double start = WallSeconds();
    SOCKET s = PlainConnection("127.0.0.1", peer.Port());
    for (size_t sent = 0; sent < bytes.size();) {
        int n = send(s, bytes.data() + sent, static_cast<int>(std::min<size_t>(Piece, bytes.size() - sent)), 0);
        if (n <= 0) break;
        sent += n;
    }
    while (received < bytes.size()) Sleep(1);
    double seconds = WallSeconds() - start;
    closesocket(s);
    return seconds;
}

// The time of one run of `side`, repeated until the runs together last MinSeconds.
template <typename F>
double Sustained(F side)
{
    double total = 0;
    int runs = 0;
    for (; total < MinSeconds; ++runs) total += side();
    return total / runs;
}

// The best of several measurements of each side, taken in turn so that both meet the same load.
template <typename A, typename B>
double Ratio(const char* what, int runs, A component, B plain)
{
    double bestComponent = 1e9, bestPlain = 1e9;
    for (int i = 0; i < runs; ++i) {
        bestComponent = std::min(bestComponent, Sustained(component));
        bestPlain = std::min(bestPlain, Sustained(plain));
    }
    std::printf("# %s: component %.3f s, plain %.3f s\n", what, bestComponent, bestPlain);
    return bestComponent / bestPlain;
}

}  // namespace

int main()
{
    CountWinsockCalls();
    // The peers' and the plain side's own start, apart from the components'.
    WSADATA data;
    WSAStartup(0x0101, &data);

    long calls = 0, lines = 0;
    auto component = [&](const std::string& bytes, long count, const char* host = "127.0.0.1") {
        return [&bytes, count, host, &calls, &lines] {
            TReadResult r = ReadWithComponent(bytes, count, host);
            calls += r.Calls;
            lines += r.Lines;
            return r.Seconds;
        };
    };
    auto plain = [](const std::string& bytes, long count, const char* host = "127.0.0.1") {
        return [&bytes, count, host] { return ReadPlain(bytes, count, host).Seconds; };
    };

    const long shortCount = 100000, longCount = 10000000 / 78;
    const std::string shortLines = Lines(shortCount, 12), longLines = Lines(longCount, 78);
    double shortRatio = Ratio("100,000 lines of 12 bytes", ReadRuns, component(shortLines, shortCount),
                              plain(shortLines, shortCount));
    double longRatio = Ratio("10 MB of 76-character lines", ReadRuns, component(longLines, longCount),
                             plain(longLines, longCount));
    double v6Ratio = Ratio("100,000 lines of 12 bytes over ::1", ReadRuns, component(shortLines, shortCount, "::1"),
                           plain(shortLines, shortCount, "::1"));
    const std::string bulk(100 << 20, 'b');
    double sendRatio =
        Ratio("100 MB sent", SendRuns, [&] { return SendWithComponent(bulk); }, [&] { return SendPlain(bulk); });

    std::printf("BENCH readline_short_vs_plain %.2f\n", shortRatio);
    std::printf("BENCH readline_long_vs_plain %.2f\n", longRatio);
    std::printf("BENCH send_vs_plain %.2f\n", sendRatio);
    std::printf("BENCH readline_short_v6_vs_plain %.2f\n", v6Ratio);
    std::printf("BENCH readline_winsock_calls_per_line %.4f\n", static_cast<double>(calls) / lines);
    WSACleanup();
    return 0;
}
