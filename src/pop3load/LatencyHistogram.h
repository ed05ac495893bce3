// Latencies in log-linear buckets: 16 buckets for each power of two of microseconds, so that
// every bucket is at most 1/16 (6 %) wide, whatever the scale. Histograms from several runs add
// up bucket by bucket, which is how reports from several machines merge.
#pragma once

#include <cstdint>
#include <map>

class TLatencyHistogram {
public:
    void Add(uint64_t Micros);
    void Merge(const TLatencyHistogram& Other);

    uint64_t Count() const { return FCount; }
    uint64_t Max() const { return FMax; }
    uint64_t Sum() const { return FSum; }
    // The least latency that Fraction (0.5, 0.99, 0.999) of the samples do not pass, as its
    // bucket's upper edge, never above the largest sample; 0 with no samples.
    uint64_t Percentile(double Fraction) const;

    // Each bucket that holds samples: its index and count (what a report keeps).
    const std::map<uint32_t, uint64_t>& Buckets() const { return FBuckets; }
    // A bucket as read back from a report, with the sum and the largest sample it came with.
    void AddBucket(uint32_t Index, uint64_t Count);
    void AddTotals(uint64_t Sum, uint64_t Max);

    static uint32_t BucketOf(uint64_t Micros);
    static uint64_t UpperEdge(uint32_t Index);

private:
    std::map<uint32_t, uint64_t> FBuckets;
    uint64_t FCount = 0;
    uint64_t FSum = 0;
    uint64_t FMax = 0;
};
