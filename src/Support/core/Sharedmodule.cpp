/*
 * The single global sender pointer, null until something installs a sender.
 */
#include "Support/core/Sharedmodule.h"

TExceptionReportSender* ExceptionReportSender = nullptr;
