// One block of a socket's send queue: bytes are appended at the back and sent from the front.
#pragma once

#include <memory>

#include "classlib/Classes.h"

class TBuffer : public TObject {
public:
    // Size <= 0 gives the usual block of 1514 bytes.
    explicit TBuffer(int Size);
    String ClassName() const override { return "TBuffer"; }

    // Copies as much of Data as fits; returns how many bytes that was.
    int Append(const void* Data, int Len);
    // The bytes still to be sent, or null with Len 0 when the block is drained.
    char* PeekData(int& Len);
    // Marks up to Len bytes as sent; a block sent completely starts again from its beginning.
    int Consume(int Len);

private:
    std::unique_ptr<char[]> FData;
    int FCapacity;
    int FWritePos = 0;
    int FReadPos = 0;
};
