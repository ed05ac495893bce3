// Bytes a socket has received but nobody has taken yet, in arrival order. One receive
// call fills it, and only when it is empty; readers take from its front.
#pragma once

#include <memory>

class TReceiveBuffer {
public:
    static const int Capacity = 262144;

    bool Empty() const { return FHead == FTail; }
    int Size() const { return FTail - FHead; }
    const char* Data() const { return FData.get() + FHead; }

    // Room for one receive of Capacity bytes; the buffer must be empty.
    char* Space()
    {
        if (!FData) FData.reset(new char[Capacity]);
        return FData.get();
    }
    void Filled(int Len)
    {
        FHead = 0;
        FTail = Len;
    }
    void Consume(int Len)
    {
        FHead += Len;
        if (FHead == FTail) Clear();
    }
    void Clear() { FHead = FTail = 0; }

private:
    std::unique_ptr<char[]> FData;
    int FHead = 0;
    int FTail = 0;
};
