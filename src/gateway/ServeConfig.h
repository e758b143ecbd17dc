#pragma once
#include <cstddef>
#include <map>
#include <string>
#include <vector>

#include "Roles.h"
#include "ServeSettings.h"

// The settings of `kmm serve` from its configuration file and its command line: one `name = value`
// a line under the options' names without "--", `#` to the end of a line a comment, blank lines
// ignored, a repeatable setting on as many lines as it has values. The file comes first; options
// then replace a single-valued setting and add to a repeatable one. Every fault is one German line
// that says where (file and line, or the option) and what is wrong; parsing goes on after a fault,
// so that one run lists them all (up to kMaxFaults).
class TServeConfig {
public:
    static constexpr std::size_t kMaxFileBytes = std::size_t{1024} * 1024;
    static constexpr std::size_t kMaxLineBytes = 4096;
    static constexpr std::size_t kMaxFaults = 50;

    // Reads the file at `path` (at most kMaxFileBytes) and parses it.
    void ReadFile(const std::string& path);
    // Parses `text` as the contents of the file `name`.
    void ParseText(const std::string& text, const std::string& name);
    // One option of the command line, `name` without "--".
    void ApplyOption(const std::string& name, const std::string& value);
    // Checks what no single line can (exactly one bus side, endpoints given twice) and gives the
    // settings; sound when Faults() is empty afterwards.
    const ServeSettings& Finish();
    // Checks what --check checks beyond the text: the files named can be read or written.
    void CheckFiles();

    const std::vector<std::string>& Faults() const { return faults; }
    const ServeSettings& Settings() const { return settings; }

    // The effective settings in the file's format, one per line, defaults included.
    static std::string Describe(const ServeSettings& settings);
    // The roles that the role, role-map and tls-no-role settings describe; false with the faults.
    static bool RolesOf(const ServeSettings& settings, TRoles& roles, std::vector<std::string>& faults);
    // Whether `name` is a setting, and whether it may be given more than once.
    static bool Known(const std::string& name);
    static bool Repeatable(const std::string& name);

private:
    // Where a value came from, for the fault lines: "FILE:LINE" or "--NAME".
    struct Origin {
        std::string where;
        int line = 0; // 0 on the command line
    };

    void Apply(const std::string& name, const std::string& value, const Origin& origin);
    void Fault(const Origin& origin, const std::string& text);
    void CheckTls();

    ServeSettings settings;
    std::vector<std::string> faults;
    std::size_t faultsLeftOut = 0;
    std::map<std::string, Origin> firstSeen; // single-valued names by where the file first set them
    std::map<std::string, Origin> lastSet; // every name by where its value came from last
    std::map<std::string, std::vector<Origin>> addedAt; // each value of a repeatable name, in order
};
