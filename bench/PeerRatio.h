// Google Benchmark's console report with a summary after it: for our code and
// a peer doing the same work at two sizes, the ratio of their times at each
// size and how each time grows when the work doubles.
#pragma once

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

class TPeerRatioReporter : public benchmark::ConsoleReporter {
public:
    struct TPair {
        std::string Label;
        std::string Ours, Peer;  // benchmark names without the size
        long Small = 0, Large = 0;  // the pair's own sizes (0: the reporter's)
    };
    TPeerRatioReporter(std::vector<TPair> pairs, long small, long large)
        : pairs_(std::move(pairs)), small_(small), large_(large) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        // With repetitions, their median stands for the row.
        for (const Run& r : runs) {
            const std::string name = r.run_name.function_name + "/" + r.run_name.args;
            if (r.run_type == Run::RT_Iteration && r.iterations > 0 && !medians_.count(name))
                seconds_[name] = r.real_accumulated_time / double(r.iterations);
            if (r.run_type == Run::RT_Aggregate && r.aggregate_name == "median" && r.iterations > 0) {
                medians_.insert(name);
                seconds_[name] = r.real_accumulated_time / double(r.iterations);
            }
        }
    }

    void Finalize() override {
        ConsoleReporter::Finalize();
        std::printf("\n%-34s %8s %12s %12s %8s %14s\n", "work", "size", "ours", "peer", "ratio", "growth x2");
        for (const TPair& p : pairs_) {
            const long small = p.Small ? p.Small : small_, large = p.Large ? p.Large : large_;
            const double os = Time(p.Ours, small), ol = Time(p.Ours, large);
            const double ps = Time(p.Peer, small), pl = Time(p.Peer, large);
            if (os <= 0 && ol <= 0) continue;  // left out by a filter
            // Per doubling of the work: (t_large / t_small)^(1 / log2(large / small)).
            const double doublings = std::log2(double(large) / double(small));
            auto growth = [&](double a, double b) { return a > 0 && b > 0 ? std::pow(b / a, 1 / doublings) : 0.0; };
            std::printf("%-34s %8ld %10.1f ms %10.1f ms %7.2fx\n", p.Label.c_str(), small, os * 1e3, ps * 1e3,
                        ps > 0 ? os / ps : 0.0);
            std::printf("%-34s %8ld %10.1f ms %10.1f ms %7.2fx   ours %.2fx, peer %.2fx\n", p.Label.c_str(), large,
                        ol * 1e3, pl * 1e3, pl > 0 ? ol / pl : 0.0, growth(os, ol), growth(ps, pl));
        }
        std::fflush(stdout);
    }

private:
    double Time(const std::string& name, long size) const {
        auto it = seconds_.find(name + "/" + std::to_string(size));
        return it == seconds_.end() ? 0.0 : it->second;
    }
    std::vector<TPair> pairs_;
    long small_, large_;
    std::map<std::string, double> seconds_;
    std::set<std::string> medians_;
};
