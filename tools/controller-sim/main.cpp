// controller-sim: emulates controllers of the charging controller family on a Modbus
// TCP port or an RTU line, for tests, demos and work without hardware.
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

#include "Controller.h"
#include "Options.h"
#include "Server.h"
#include "TrafficLog.h"

namespace {

int wakePipe[2] = {-1, -1};

void OnSignal(int)
{
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = write(wakePipe[1], &byte, 1);
}

bool InstallSignals()
{
    if (pipe(wakePipe) != 0)
        return false;
    fcntl(wakePipe[1], F_SETFL, O_NONBLOCK);
    struct sigaction action { };
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    std::signal(SIGPIPE, SIG_IGN);
    return sigaction(SIGINT, &action, nullptr) == 0 && sigaction(SIGTERM, &action, nullptr) == 0;
}

void WriteImage(TTrafficLog& log, const std::string& path, const ByteArray& image)
{
    if (path.empty())
        return;
    FILE* file = std::fopen(path.c_str(), "wb");
    bool written = file && std::fwrite(image.data(), 1, image.size(), file) == image.size();
    if (file && std::fclose(file) != 0)
        written = false;
    log.Note(written ? "image written to " + path : "cannot write image file " + path);
}

} // namespace

int main(int argc, char** argv)
{
    TOptions options;
    std::string error;
    if (!TOptions::Parse(argc, argv, options, error)) {
        std::fprintf(stderr, "controller-sim: %s\n%s", error.c_str(), TOptions::kUsage);
        return 2;
    }
    if (options.help) {
        std::fputs(TOptions::kUsage, stdout);
        return 0;
    }
    TTrafficLog log;
    if (!options.logFile.empty() && !log.Open(options.logFile, error)) {
        std::fprintf(stderr, "controller-sim: %s\n", error.c_str());
        return 1;
    }
    if (!InstallSignals()) {
        std::perror("controller-sim: signals");
        return 1;
    }

    std::vector<TController> controllers;
    for (uint8_t slave : options.slaves) {
        TController::Settings settings;
        settings.slaveAddress = slave;
        settings.basic = options.basic;
        settings.version = options.version;
        settings.updatedVersion = options.updatedVersion;
        settings.bootloader = options.bootloader;
        settings.frozenBlockNumber = options.frozenBlockNumber;
        settings.rejectImage = options.rejectImage;
        settings.faultCycleMs = options.faultCycleMs;
        controllers.emplace_back(
            settings, [&log](const std::string& note) { log.Note(note); },
            [&log, &options](const ByteArray& image) { WriteImage(log, options.imageOut, image); });
    }

    TServer server(options, controllers, log, wakePipe[0]);
    if (!server.Open(error)) {
        std::fprintf(stderr, "controller-sim: %s\n", error.c_str());
        return 1;
    }
    log.Note("listening on " + server.Where());
    if (!server.Run(error)) {
        std::fprintf(stderr, "controller-sim: %s\n", error.c_str());
        return 1;
    }
    log.Note("stopped");
    return 0;
}
