#pragma once

#include <sys/resource.h>

#include <csignal>

namespace appleseed_test
{

// Limits the size of the files that the process writes while it lives, so that a write past the
// limit fails with EFBIG ("File too large") rather than raising SIGXFSZ: how the writers' tests
// make a write fail part way. ok() tells whether the limit is in place.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(const rlim_t bytes)
    {
        m_saved_ok = getrlimit(RLIMIT_FSIZE, &m_saved) == 0;
        rlimit limit = m_saved;
        limit.rlim_cur = bytes;
        m_ok = m_saved_ok && setrlimit(RLIMIT_FSIZE, &limit) == 0;
        m_handler = std::signal(SIGXFSZ, SIG_IGN);
    }

    ~FileSizeLimit()
    {
        if (m_saved_ok)
            setrlimit(RLIMIT_FSIZE, &m_saved);
        std::signal(SIGXFSZ, m_handler);
    }

    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

    bool ok() const { return m_ok; }

private:
    rlimit m_saved{};
    bool m_saved_ok = false;
    bool m_ok = false;
    void (*m_handler)(int) = SIG_DFL;
};

} // namespace appleseed_test
