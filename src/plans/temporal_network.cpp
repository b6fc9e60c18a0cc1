// The networks the library builds, compiled once here.

#include "plans/temporal_network.hpp"

namespace dravo {

template struct TNNeighbors<double>;
template struct TNNeighbors<rational>;
template class TNInterpreter<StepTimePoint>;
template class TNInterpreter<EventTimePoint>;
template class TemporalNetwork<StepTimePoint, rational>;
template class TemporalNetwork<EventTimePoint, double>;
template class TemporalNetwork<EventTimePoint, rational>;

}  // namespace dravo
