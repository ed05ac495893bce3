// A load run's report: text for people at a console, JSON for programs (its histograms whole,
// so that reports from several machines merge), and a self-contained HTML page with two charts.
#pragma once

#include "pop3load/LoadStats.h"

String LoadReportText(const TLoadStats& Stats);
String LoadReportJson(const TLoadStats& Stats);
// Reads a report LoadReportJson wrote back into Stats; "" or what is wrong with the text.
String ReadLoadReportJson(const String& Text, TLoadStats& Stats);
// One page with no external resource: the tables of the text report and two inline SVG charts,
// the latency percentiles and the sessions per second over the run's seconds.
String LoadReportHtml(const TLoadStats& Stats);

// The line of progress printed once a second: sessions open, the rate, the last second's p99,
// the errors so far.
String LoadProgressLine(double Seconds, const TLoadSecond& Second, uint64_t Open, uint64_t P99, uint64_t Errors);

// Per second over the run, 0 for a run of no time.
double PerSecond(uint64_t Count, double Seconds);
// Microseconds as people read them: "0.4 ms", "2.35 s".
String MicrosText(uint64_t Micros);
