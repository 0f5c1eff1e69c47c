// The rack's configuration and state files (config.cpp).
#ifndef QDA_SIM_CONFIG_H
#define QDA_SIM_CONFIG_H

#include <string>

#include "rack.h"

namespace sim {

// Reads the configuration named by QDA7720_SIM_CONFIG (if any) and the
// state file into the rack. Returns kOk or kErrConfig (text in
// config_error_text()).
qda_status_t load_rack(Rack &rack_model);
// Saves the programmed ROMs to the state file, when one is named.
qda_status_t save_rack_state(const Rack &rack_model);

// What the configuration parser found wrong, for error_message.
const std::string &config_error_text();

}  // namespace sim

#endif
