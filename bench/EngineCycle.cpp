// Times status reads through the transaction engine with no frame observer, built against
// whichever src/core and src/link the compiler is given, so that engine-ab.sh can set the
// engine of an earlier revision beside the current one. Prints ns per transaction.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "AnsweringDriver.h"
#include "Crc16.h"
#include "Ftdi.h"
#include "Paket.h"
#include "Register.h"

int main(int argc, char** argv)
{
    const long count = argc > 1 ? std::atol(argv[1]) : 2000000;
    TLog log([](const std::string&) {});
    TAnsweringDriver driver;
    // Answer to the status read (rows 5..43: start 25, quantity 43) from slave 2.
    driver.answer = {0x02, 0x03, 86};
    for (int i = 0; i < 86; ++i)
        driver.answer.push_back(static_cast<uint8_t>(i));
    const uint16_t crc = TCRC16::Compute(driver.answer.data(), driver.answer.size());
    driver.answer.push_back(static_cast<uint8_t>(crc));
    driver.answer.push_back(static_cast<uint8_t>(crc >> 8));
    TFtdi adapter(log, driver);
    adapter.Open("bench");
    TPaket paket(adapter);
    TRegister registers;
    registers.SetSlaveAddress(2);

    long done = 0;
    const auto begin = std::chrono::steady_clock::now();
    for (long i = 0; i < count; ++i) {
        paket.ReadRange(&registers, 150, 5, 43);
        for (int t = 0; t < 5; ++t)
            paket.Tick();
        done += paket.IsDone();
        paket.Acknowledge();
    }
    const double ns = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - begin).count();
    if (done != count) {
        std::fprintf(stderr, "only %ld of %ld transactions ended Done\n", done, count);
        return 1;
    }
    std::printf("%.1f\n", ns / static_cast<double>(count));
    return 0;
}
