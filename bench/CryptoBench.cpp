// Throughput of the ciphers and digests that decrypt and check encrypted documents.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "Common/Crypto/AES.h"
#include "Common/Crypto/MD5.h"
#include "Common/Crypto/RC4.h"
#include "Common/Crypto/SHA256.h"

namespace {

// 64 KiB is a whole number of 16-byte AES blocks (4096), which CBC needs as no padding is handled
// here.
constexpr size_t kSize = 1 << 16;

void BM_AES128DecryptCBC(benchmark::State& state) {
    const uint8_t key[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    plx::Crypto::AESKeySchedule schedule;
    // The key schedule is expanded once, ahead of the loop, so the figure covers block decryption
    // alone.
    plx::Crypto::AESSetDecryptKey(std::span<const uint8_t, 16>(key, 16), schedule);
    std::vector<uint8_t> data(kSize, 0x5A);
    uint8_t chain[16] = {};
    for (auto _ : state) {
        // Input and output are the same buffer, so each iteration works on what the last one left
        // there.
        plx::Crypto::AESDecryptCBC(data.data(), data.data(), int32_t(data.size()), chain, schedule);
        benchmark::DoNotOptimize(data.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kSize));
}
BENCHMARK(BM_AES128DecryptCBC);

void BM_RC4(benchmark::State& state) {
    const uint8_t key[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    plx::Crypto::RC4State rc4;
    // Set up once: the key stream runs on from one iteration to the next, and the cost of keying
    // is not in the figure.
    plx::Crypto::RC4SetKey(rc4, key, 16);
    std::vector<uint8_t> data(kSize, 0x5A);
    for (auto _ : state) {
        plx::Crypto::RC4Crypt(rc4, data.data(), data.data(), data.size());
        benchmark::DoNotOptimize(data.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kSize));
}
BENCHMARK(BM_RC4);

void BM_MD5(benchmark::State& state) {
    std::vector<uint8_t> data(kSize, 0x5A);
    uint8_t digest[16];
    for (auto _ : state) {
        // A complete digest per iteration, with its setup and final padding; over 1024 blocks of
        // 64 bytes these hardly count.
        plx::Crypto::MD5(data.data(), int32_t(data.size()), digest);
        benchmark::DoNotOptimize(digest);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kSize));
}
BENCHMARK(BM_MD5);

void BM_SHA256(benchmark::State& state) {
    std::vector<uint8_t> data(kSize, 0x5A);
    uint8_t digest[32];
    for (auto _ : state) {
        // A new context each time, since a finished one cannot take more data without another
        // SHA256Init.
        plx::Crypto::SHA256Context context;
        plx::Crypto::SHA256Init(context);
        plx::Crypto::SHA256Update(context, data.data(), data.size());
        plx::Crypto::SHA256Final(context, digest);
        benchmark::DoNotOptimize(digest);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kSize));
}
BENCHMARK(BM_SHA256);

} // namespace
