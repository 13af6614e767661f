/*
 * Instantiates the compressor once for float and once for double samples.
 */
#include "dsp/MCompressor.h"

template class MCompressor<float>;
template class MCompressor<double>;
