/*
 * Defines the one hook pointer that report_service tests before each call.
 */
#include "core/report.h"

Service_Report_Fn Service_Report_Hook = nullptr;
