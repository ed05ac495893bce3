#include "net/Buffer.h"

#include <algorithm>
#include <cstring>

TBuffer::TBuffer(int Size) : FCapacity(Size > 0 ? Size : 1514)
{
    FData.reset(new char[FCapacity]);
}

int TBuffer::Append(const void* Data, int Len)
{
    int room = FCapacity - FWritePos;
    if (room <= 0) return 0;
    int n = std::min(Len, room);
    std::memcpy(FData.get() + FWritePos, Data, n);
    FWritePos += n;
    return n;
}

char* TBuffer::PeekData(int& Len)
{
    int avail = FWritePos - FReadPos;
    if (avail <= 0) {
        Len = 0;
        return nullptr;
    }
    Len = avail;
    return FData.get() + FReadPos;
}

int TBuffer::Consume(int Len)
{
    int avail = FWritePos - FReadPos;
    if (avail <= 0) return 0;
    int n = std::min(Len, avail);
    FReadPos += n;
    if (FReadPos == FWritePos) FReadPos = FWritePos = 0;
    return n;
}
