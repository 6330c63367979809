#pragma once

// Makes a read-only folder real for a test that runs as root: root passes
// over file modes (CAP_DAC_OVERRIDE) and would write there all the same.

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

// While it lives, the calling thread works without the right to pass over
// file modes (root's CAP_DAC_OVERRIDE), as an ordinary user does.
class FileModesHonoured
{
public:
    FileModesHonoured()
    {
        m_header.version = _LINUX_CAPABILITY_VERSION_3;
        m_ok = syscall(SYS_capget, &m_header, m_saved) == 0;
        __user_cap_data_struct lowered[2] = {m_saved[0], m_saved[1]};
        lowered[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
        m_ok = m_ok && syscall(SYS_capset, &m_header, lowered) == 0;
    }
    ~FileModesHonoured()
    {
        if (m_ok)
            syscall(SYS_capset, &m_header, m_saved);
    }
    FileModesHonoured(const FileModesHonoured &) = delete;
    FileModesHonoured &operator=(const FileModesHonoured &) = delete;
    bool isOk() const { return m_ok; }

private:
    __user_cap_header_struct m_header{};
    __user_cap_data_struct m_saved[2]{};
    bool m_ok = false;
};
