/*
 * Runs the whole program on the typed keys and returns what it recorded; entries are copied after
 * the catch, so a script that runs out keeps them.
 */
#include "record_test_support.h"

#include "app/startup.h"
#include "platform/scripted_device.h"

namespace korvanex::testing {

RecordedRun run_recorded(std::string_view keys, std::string case_reference) {
    ScriptedDevice device;
    device.type(keys);
    MemorySink sink;
    RecordedRun run;
    try {
        run.status = device.run(run_program(device, {&sink, std::move(case_reference)}));
        run.ended = true;
    } catch (const ScriptEnded&) {
    }
    run.entries = sink.entries;
    return run;
}

}  // namespace korvanex::testing
