#include "pop3load/LatencyHistogram.h"

#include <algorithm>
#include <cmath>

namespace {

const uint32_t SubBuckets = 16;
const uint32_t SubBits = 4;
// Above 2^40 µs (12 days) every sample is the same bucket's.
const uint32_t TopShift = 36;

int HighestBit(uint64_t Value)
{
    int bit = 0;
    while (Value >>= 1) ++bit;
    return bit;
}

}  // namespace

uint32_t TLatencyHistogram::BucketOf(uint64_t Micros)
{
    if (Micros < SubBuckets) return static_cast<uint32_t>(Micros);
    const uint32_t shift = std::min<uint32_t>(HighestBit(Micros) - SubBits, TopShift);
    const uint64_t mantissa = std::min<uint64_t>(Micros >> shift, 2 * SubBuckets - 1);
    return (shift + 1) * SubBuckets + static_cast<uint32_t>(mantissa - SubBuckets);
}

uint64_t TLatencyHistogram::UpperEdge(uint32_t Index)
{
    if (Index < SubBuckets) return Index;
    const uint32_t shift = Index / SubBuckets - 1;
    const uint64_t lower = static_cast<uint64_t>(SubBuckets + Index % SubBuckets) << shift;
    return lower + (uint64_t{1} << shift) - 1;
}

void TLatencyHistogram::Add(uint64_t Micros)
{
    ++FBuckets[BucketOf(Micros)];
    ++FCount;
    FSum += Micros;
    FMax = std::max(FMax, Micros);
}

void TLatencyHistogram::AddBucket(uint32_t Index, uint64_t Count)
{
    if (Count == 0) return;
    FBuckets[Index] += Count;
    FCount += Count;
}

void TLatencyHistogram::AddTotals(uint64_t Sum, uint64_t Max)
{
    FSum += Sum;
    FMax = std::max(FMax, Max);
}

void TLatencyHistogram::Merge(const TLatencyHistogram& Other)
{
    for (const auto& bucket : Other.FBuckets) AddBucket(bucket.first, bucket.second);
    AddTotals(Other.FSum, Other.FMax);
}

uint64_t TLatencyHistogram::Percentile(double Fraction) const
{
    if (FCount == 0) return 0;
    // The rank of the sample wanted, counted from 1.
    const uint64_t rank = std::max<uint64_t>(1, static_cast<uint64_t>(std::ceil(Fraction * static_cast<double>(FCount))));
    uint64_t seen = 0;
    for (const auto& bucket : FBuckets) {
        seen += bucket.second;
        if (seen >= rank) return std::min(UpperEdge(bucket.first), FMax);
    }
    return FMax;
}
