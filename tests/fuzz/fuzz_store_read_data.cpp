// Arbitrary data at arbitrary start addresses: storing must stay inside the table's rows,
// and a successful store leaves exactly one consecutive run of rows valid, starting at `start`.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "Register.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* in, size_t size)
{
    if (size < 2)
        return 0;
    const uint16_t start = static_cast<uint16_t>(in[0] << 8 | in[1]);
    const ByteArray data(in + 2, in + size);
    TRegister registers; // clears every valid flag
    const bool stored = registers.StoreReadData(data, start);

    int firstValid = -1;
    int lastValid = -1;
    for (int i = 0; i < kRegisterCount; ++i) {
        if (registers.IsValid(i)) {
            if (firstValid < 0)
                firstValid = i;
            if (lastValid >= 0 && lastValid != i - 1)
                std::abort(); // a gap in the stored run
            lastValid = i;
        }
    }
    if (stored && data.empty() && firstValid >= 0)
        std::abort(); // nothing to store, yet rows became valid
    if (stored && !data.empty()) {
        if (firstValid < 0 || registers.AddressOf(firstValid) != start)
            std::abort();
        size_t covered = 0;
        for (int i = firstValid; i <= lastValid; ++i)
            covered += registers.EndAddressOf(i) - registers.AddressOf(i);
        if (covered > static_cast<uint16_t>(data.size()))
            std::abort(); // rows stored from bytes beyond the data
        // Within one block of the map the rows cover the data exactly and serialise back to it.
        if (covered == data.size()) {
            ByteArray out;
            if (!registers.BuildWriteData(out, start, static_cast<uint16_t>(data.size() / 2)) || out != data)
                std::abort();
        }
    }
    return 0;
}
