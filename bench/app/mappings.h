// A running process's resident memory by what it maps (/proc/PID/smaps), grouped by file (a
// library, a font, a data file; anonymous memory, the heap and the stacks by their kind), each
// with its resident kilobytes and their private and shared parts; and a table that sets the
// processes measured side by side.
#pragma once

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>
#include <string>
#include <sys/types.h>
#include <vector>

namespace Mappings {

struct Use {
    long Rss = 0, Private = 0, Shared = 0; // kB
};

using Uses = std::map<std::string, Use>;

inline Uses Read(pid_t pid) {
    Uses uses;
    std::ifstream in("/proc/" + std::to_string(pid) + "/smaps");
    std::string line, name = "[anon]";
    while (std::getline(in, line)) {
        const std::size_t colon = line.find(':');
        const bool field = colon != std::string::npos && colon + 1 < line.size() &&
                           line[colon + 1] == ' ' && line.find('-') > colon;
        if (!field) {
            // A mapping's first line: address range, flags, offset, device, inode, name.
            std::size_t at = 0;
            for (int i = 0; i < 5 && at != std::string::npos; ++i)
                at = line.find_first_not_of(' ', line.find(' ', at));
            name = at == std::string::npos ? "[anon]" : line.substr(at);
            if (const std::size_t slash = name.rfind('/'); slash != std::string::npos)
                name = name.substr(slash + 1);
            continue;
        }
        const std::string key = line.substr(0, colon);
        const long kb = std::atol(line.c_str() + colon + 1);
        Use& use = uses[name];
        if (key == "Rss")
            use.Rss += kb;
        else if (key == "Private_Clean" || key == "Private_Dirty")
            use.Private += kb;
        else if (key == "Shared_Clean" || key == "Shared_Dirty")
            use.Shared += kb;
    }
    return uses;
}

inline Use Total(const Uses& uses) {
    Use total;
    for (const auto& [name, use] : uses) {
        total.Rss += use.Rss;
        total.Private += use.Private;
        total.Shared += use.Shared;
    }
    return total;
}

// The files the first process holds most of, with what each process holds of them, in MiB;
// the first process's also as private + shared.
inline void PrintTable(const std::vector<std::pair<std::string, Uses>>& processes,
                       std::size_t rows) {
    if (processes.empty())
        return;
    std::vector<std::pair<long, std::string>> order;
    for (const auto& [name, use] : processes.front().second)
        order.emplace_back(use.Rss, name);
    std::sort(order.rbegin(), order.rend());
    std::printf("  resident MiB by mapping:%*s", 24, "");
    for (const auto& [title, uses] : processes)
        std::printf(" %12.12s", title.c_str());
    std::printf("   (%s: private + shared)\n", processes.front().first.c_str());
    const auto row = [&](const std::string& name, const std::vector<Use>& uses) {
        std::printf("    %-44.44s", name.c_str());
        for (const Use& use : uses)
            std::printf(" %12.2f", static_cast<double>(use.Rss) / 1024);
        std::printf("   (%.2f + %.2f)\n", static_cast<double>(uses.front().Private) / 1024,
                    static_cast<double>(uses.front().Shared) / 1024);
    };
    std::vector<Use> totals;
    for (const auto& [title, uses] : processes)
        totals.push_back(Total(uses));
    row("total", totals);
    for (std::size_t i = 0; i < std::min(rows, order.size()); ++i) {
        std::vector<Use> uses;
        for (const auto& [title, of] : processes) {
            const auto found = of.find(order[i].second);
            uses.push_back(found == of.end() ? Use{} : found->second);
        }
        row(order[i].second, uses);
    }
}

} // namespace Mappings
