#pragma once

// While it lives, the test's thread is held to file permissions even when it runs as root
// (without CAP_DAC_OVERRIDE), so that a folder without write permission refuses it as it
// would refuse a user.
class WithoutWriteOverride
{
public:
    WithoutWriteOverride();
    ~WithoutWriteOverride();
    WithoutWriteOverride(const WithoutWriteOverride &) = delete;
    WithoutWriteOverride &operator=(const WithoutWriteOverride &) = delete;

private:
    unsigned m_saved[6] = {};
    bool m_changed = false; // m_saved holds the two capability words it replaced
};
