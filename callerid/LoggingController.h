#pragma once
#include "callerid/ComBase.h"

namespace tolva::ringscout {

// The log switch for clients: every instance works on the one program-wide logger.
class LoggingController : public RefCounted<::ringscout::ILoggingController>
{
public:
    LoggingController();
    ~LoggingController() override;

    ::ringscout::HResult queryInterface(const char *iid, void **out) override
    {
        return queryFor(::ringscout::kIID_ILoggingController, iid, out);
    }
    bool Enabled() override;
    void setEnabled(bool value) override;
    QString LogFileName() override;
    void setLogFileName(const QString &value) override;
    void AddLog(const QString &Msg) override;
};

} // namespace tolva::ringscout
