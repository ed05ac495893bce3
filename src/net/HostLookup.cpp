#include "net/HostLookup.h"

#include <atomic>
#include <system_error>
#include <thread>

#include "net/SocketAddress.h"

namespace {

// Task numbers are never reused, so a late answer can never pass for a newer look-up's.
std::atomic<uintptr_t> LastTask{0x10000};
std::atomic<int> Running{0};

}  // namespace

uintptr_t StartHostLookup(HWND Window, UINT Message, const String& Name, std::shared_ptr<THostLookupAnswer>& Answer)
{
    Answer = std::make_shared<THostLookupAnswer>();
    const uintptr_t task = ++LastTask;
    ++Running;
    try {
        std::thread([Window, Message, Name, task, answer = Answer] {
            std::vector<TSocketAddress> found;
            answer->Error = ResolveAddresses(Name, found);
            for (const TSocketAddress& a : found) answer->Addresses.push_back(a.Text());
            PostMessageA(Window, Message, task, WSAMAKEASYNCREPLY(0, answer->Error));
            --Running;
        }).detach();
    } catch (const std::system_error&) {
        --Running;
        Answer.reset();
        WSASetLastError(WSAEMFILE);
        return 0;
    }
    return task;
}

int RunningHostLookups()
{
    return Running;
}
