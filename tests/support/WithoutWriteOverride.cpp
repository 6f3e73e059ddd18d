/*
 * Takes CAP_DAC_OVERRIDE from the effective set for the object's lifetime and then restores the
 * saved sets.
 */
#include "WithoutWriteOverride.h"

#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstring>

namespace {

bool capabilities(bool set, __user_cap_data_struct data[2])
{
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    return ::syscall(set ? SYS_capset : SYS_capget, &header, data) == 0;
}

} // namespace

// Two structures of three 32-bit words each fill the six words of m_saved.
static_assert(sizeof(unsigned[6]) == sizeof(__user_cap_data_struct[2]));

WithoutWriteOverride::WithoutWriteOverride()
{
    if (::geteuid() != 0)
        return;
    __user_cap_data_struct data[2]{};
    if (!capabilities(false, data))
        return;
    std::memcpy(m_saved, data, sizeof data);
    // Only the effective bit is cleared; the permitted one stays, which lets the destructor raise
    // it again.
    data[0].effective &= ~(1u << CAP_DAC_OVERRIDE);
    m_changed = capabilities(true, data);
}

WithoutWriteOverride::~WithoutWriteOverride()
{
    if (!m_changed)
        return;
    __user_cap_data_struct data[2]{};
    std::memcpy(data, m_saved, sizeof data);
    capabilities(true, data);
}
