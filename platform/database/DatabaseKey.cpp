#include "platform/database/DatabaseKey.h"

// The digest's own block routine: the general one allocates and clears a context in every
// round, and a round is all the key derivation does.
#define OPENSSL_SUPPRESS_DEPRECATED
#include <openssl/crypto.h>
#include <openssl/sha.h>

#include <cstring>
#include <system_error>
#include <thread>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace platform {

namespace {

constexpr int SaltSize = 16;
constexpr int KeySize = 32;
constexpr int BlockSize = 64; // of SHA-1's input

// HMAC-SHA1 under one key, its inner and outer digests started once.
class Hmac {
public:
    explicit Hmac(const QByteArray& password)
    {
        unsigned char key[BlockSize] = {};
        if (password.size() > BlockSize)
            SHA1(reinterpret_cast<const unsigned char*>(password.constData()), size_t(password.size()), key);
        else
            std::memcpy(key, password.constData(), size_t(password.size()));
        unsigned char pad[BlockSize];
        for (int i = 0; i < BlockSize; ++i)
            pad[i] = key[i] ^ 0x36;
        SHA1_Init(&m_inner);
        SHA1_Update(&m_inner, pad, BlockSize);
        for (int i = 0; i < BlockSize; ++i)
            pad[i] = key[i] ^ 0x5c;
        SHA1_Init(&m_outer);
        SHA1_Update(&m_outer, pad, BlockSize);
        OPENSSL_cleanse(key, sizeof key);
        OPENSSL_cleanse(pad, sizeof pad);
    }
    ~Hmac()
    {
        OPENSSL_cleanse(&m_inner, sizeof m_inner);
        OPENSSL_cleanse(&m_outer, sizeof m_outer);
    }

    // HMAC of the two pieces one after the other into out.
    void mac(const unsigned char* a, size_t aSize, const unsigned char* b, size_t bSize,
             unsigned char out[SHA_DIGEST_LENGTH]) const
    {
        SHA_CTX ctx = m_inner;
        SHA1_Update(&ctx, a, aSize);
        if (bSize)
            SHA1_Update(&ctx, b, bSize);
        SHA1_Final(out, &ctx);
        ctx = m_outer;
        SHA1_Update(&ctx, out, SHA_DIGEST_LENGTH);
        SHA1_Final(out, &ctx);
        OPENSSL_cleanse(&ctx, sizeof ctx);
    }

private:
    SHA_CTX m_inner;
    SHA_CTX m_outer;
};

// Block `index` (from 1) of PBKDF2: the rounds' digests folded together.
void derivedBlock(const Hmac& hmac, const QByteArray& salt, int iterations, quint32 index,
                  unsigned char out[SHA_DIGEST_LENGTH])
{
    const unsigned char counter[4] = {static_cast<unsigned char>(index >> 24), static_cast<unsigned char>(index >> 16),
                                      static_cast<unsigned char>(index >> 8), static_cast<unsigned char>(index)};
    clearVectorUpperState();
    unsigned char round[SHA_DIGEST_LENGTH];
    hmac.mac(reinterpret_cast<const unsigned char*>(salt.constData()), size_t(salt.size()), counter, sizeof counter, round);
    std::memcpy(out, round, SHA_DIGEST_LENGTH);
    for (int i = 1; i < iterations; ++i) {
        hmac.mac(round, SHA_DIGEST_LENGTH, nullptr, 0, round);
        for (int k = 0; k < SHA_DIGEST_LENGTH; ++k)
            out[k] ^= round[k];
    }
    OPENSSL_cleanse(round, sizeof round);
}

} // namespace

QByteArray derivedDatabaseKey(const QByteArray& password, const QByteArray& salt, int iterations)
{
    if (salt.size() != SaltSize || iterations < 1)
        return QByteArray();
    const Hmac hmac(password);
    // The key is two blocks, each as long to work out as the other: the second on a thread of
    // its own where one can be had.
    unsigned char blocks[2 * SHA_DIGEST_LENGTH];
    try {
        std::thread second([&] { derivedBlock(hmac, salt, iterations, 2, blocks + SHA_DIGEST_LENGTH); });
        derivedBlock(hmac, salt, iterations, 1, blocks);
        second.join();
    } catch (const std::system_error&) {
        derivedBlock(hmac, salt, iterations, 1, blocks);
        derivedBlock(hmac, salt, iterations, 2, blocks + SHA_DIGEST_LENGTH);
    }
    static const char digits[] = "0123456789ABCDEF";
    QByteArray key(2 + 2 * KeySize + 1, Qt::Uninitialized);
    char* at = key.data();
    *at++ = 'x';
    *at++ = '\'';
    for (int i = 0; i < KeySize; ++i) {
        *at++ = digits[blocks[i] >> 4];
        *at++ = digits[blocks[i] & 15];
    }
    *at = '\'';
    OPENSSL_cleanse(blocks, sizeof blocks);
    return key;
}

#if defined(__x86_64__) || defined(__i386__)
namespace {
__attribute__((target("avx"))) void zeroUpper()
{
    _mm256_zeroupper();
}
} // namespace

void clearVectorUpperState()
{
    static const bool avx = __builtin_cpu_supports("avx");
    if (avx)
        zeroUpper();
}
#else
void clearVectorUpperState() {}
#endif

void forgetKey(QByteArray& key)
{
    if (!key.isEmpty())
        OPENSSL_cleanse(key.data(), size_t(key.size()));
    key.clear();
}

} // namespace platform
