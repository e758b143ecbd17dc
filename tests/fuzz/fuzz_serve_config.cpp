// Arbitrary text as kmm serve's configuration file: the parser ends with settings or faults, never
// more faults than its bound, and settings it calls sound read back the same from their description.
#include <cstdlib>
#include <string>

#include "ServeConfig.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* in, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(in), size);
    TServeConfig config;
    config.ParseText(text, "fuzz.conf");
    const ServeSettings settings = config.Finish();
    if (config.Faults().size() > TServeConfig::kMaxFaults + 1)
        std::abort();
    if (!config.Faults().empty())
        return 0;
    const std::string described = TServeConfig::Describe(settings);
    TServeConfig again;
    again.ParseText(described, "described");
    again.Finish();
    if (!again.Faults().empty() || TServeConfig::Describe(again.Settings()) != described)
        std::abort();
    return 0;
}
