// Reading a generated file through MappedFile's windows against plain read(2) calls.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Common/UString.h"
#include "Filters/FilterReader.h"
#include "Filters/MappedFile.h"

namespace {

constexpr size_t kFileSize = size_t(64) << 20;

// A 64 MiB file of pseudo-random bytes, made once and removed at exit.
const std::string& BenchFile() {
    // The file is written on the first call. The benchmarks call this function before their timed
    // loops, so generating the data is not measured.
    static const struct File {
        std::string path;
        File() {
            // The process id keeps two runs at the same time from writing or removing each other's
            // file.
            path = (std::filesystem::temp_directory_path() /
                    ("plx-mapped-bench-" + std::to_string(getpid())))
                       .string();
            std::vector<char> data(kFileSize);
            // The seed must not be zero, as the shifts and exclusive-ors below would then produce
            // zero for ever.
            uint32_t x = 2463534242u;
            for (char& c : data) {
                x ^= x << 13;
                x ^= x >> 17;
                x ^= x << 5;
                c = static_cast<char>(x);
            }
            std::ofstream(path, std::ios::binary).write(data.data(), data.size());
        }
        ~File() { std::filesystem::remove(path); }
    } file;
    return file.path;
}

// Reads each byte, so that mapped pages are really brought in. The sum needs 64 bits: 64 MiB of
// 255s add up to 17,112,760,320.
uint64_t Sum(const uint8_t* p, size_t n) {
    uint64_t s = 0;
    for (size_t i = 0; i < n; ++i) s += p[i];
    return s;
}

void BM_MappedFileWindows(benchmark::State& state) {
    const plx::UString path(BenchFile());
    for (auto _ : state) {
        // Opened anew in each iteration, so the cost of opening and mapping is included, as open
        // and close are in BM_ReadSyscall.
        plx::Filters::MappedFile f(path);
        uint64_t sum = 0;
        // Each turn sums the current window and consumes exactly that much to reach the next. A
        // size of zero ends the file.
        while (size_t n = f.Size()) {
            sum += Sum(f.Begin(), n);
            f.Consume(n);
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kFileSize));
}
BENCHMARK(BM_MappedFileWindows)->Unit(benchmark::kMillisecond);

void BM_MappedFileReaderGet(benchmark::State& state) {
    const plx::UString path(BenchFile());
    for (auto _ : state) {
        plx::Filters::MappedFile f(path);
        plx::Filters::FilterReader r(&f);
        uint64_t sum = 0;
        // `c` is an int so that the negative end value stays distinct from the byte 255.
        for (int c; (c = r.Get()) >= 0;) sum += static_cast<unsigned>(c);
        benchmark::DoNotOptimize(sum);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kFileSize));
}
BENCHMARK(BM_MappedFileReaderGet)->Unit(benchmark::kMillisecond);

void BM_ReadSyscall(benchmark::State& state) {
    const std::string& path = BenchFile();
    // The argument is the buffer size: 1,024 bytes need 65,536 full reads for the file, 65,536
    // bytes need 1,024.
    std::vector<uint8_t> buf(static_cast<size_t>(state.range(0)));
    for (auto _ : state) {
        int fd = ::open(path.c_str(), O_RDONLY);
        uint64_t sum = 0;
        for (ssize_t n; (n = ::read(fd, buf.data(), buf.size())) > 0;)
            sum += Sum(buf.data(), static_cast<size_t>(n));
        ::close(fd);
        benchmark::DoNotOptimize(sum);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kFileSize));
}
BENCHMARK(BM_ReadSyscall)->Arg(1024)->Arg(65536)->Unit(benchmark::kMillisecond);

} // namespace
