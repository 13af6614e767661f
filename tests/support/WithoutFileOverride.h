#pragma once

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace testsupport
{
/** Takes from this thread, while it lives, the capabilities that let root read, write and search
    any file whatever its mode, so that the modes of files and folders hold here too. */
class WithoutFileOverride
{
public:
    WithoutFileOverride()
    {
        ::syscall (SYS_capget, &header, saved);
        __user_cap_data_struct reduced[2] = { saved[0], saved[1] };
        reduced[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
        ::syscall (SYS_capset, &header, reduced);
    }

    ~WithoutFileOverride() { ::syscall (SYS_capset, &header, saved); }

    WithoutFileOverride (const WithoutFileOverride&) = delete;
    WithoutFileOverride& operator= (const WithoutFileOverride&) = delete;

private:
    __user_cap_header_struct header { _LINUX_CAPABILITY_VERSION_3, 0 };
    __user_cap_data_struct saved[2] {};
};
} // namespace testsupport
