/* The extension module _rivoded: one entry per function of the C interface,
   six per handle kind for the companion package's proxy classes, and the
   bridges for Python callables. */
%module rivoded

%include "module.i"
