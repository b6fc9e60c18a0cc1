/* Everything of the module but its name, so that a test module can share it. */

%{
#include "dravo/api/dravo.h"
%}

%include "frame.i"
%include "conversions.i"
%include "records.i"
%include "entries.i"
%include "bridges.i"
%include "header_rules.i"

%include "dravo/api/dravo.h"
DRAVO_FOR_EACH_KIND(DRAVO_HANDLE_LIFECYCLE)

%include "bridge_entries.i"
