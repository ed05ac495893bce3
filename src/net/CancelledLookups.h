// The host-entry blocks of cancelled look-ups. The platform may go on filling a block after
// WSACancelAsyncRequest has returned 0: Windows stops a look-up that has not finished, but
// Wine's cancel stops nothing and every look-up is answered. So a block goes back to the heap
// only when the late answer to its look-up has come; a block whose answer can no longer reach
// us (its component is gone, or the platform really cancelled it) is left to the process.
#pragma once

#include <windows.h>

#include <algorithm>
#include <utility>
#include <vector>

class TCancelledLookups {
public:
    TCancelledLookups() = default;
    TCancelledLookups(const TCancelledLookups&) = delete;
    TCancelledLookups& operator=(const TCancelledLookups&) = delete;
    // Deliberately frees nothing: see above.
    ~TCancelledLookups() = default;

    // Takes over the block of the look-up Task, which has just been cancelled.
    void Add(HANDLE Task, char* Block) { FBlocks.emplace_back(Task, Block); }
    // The answer to Task has come, so the platform is done with its block.
    void Answered(HANDLE Task)
    {
        auto found = std::find_if(FBlocks.begin(), FBlocks.end(), [Task](const auto& b) { return b.first == Task; });
        if (found == FBlocks.end()) return;
        delete[] found->second;
        FBlocks.erase(found);
    }
    size_t Count() const { return FBlocks.size(); }

private:
    std::vector<std::pair<HANDLE, char*>> FBlocks;
};
