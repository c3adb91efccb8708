"""World and model test data: map files, their chunks, an independent
expander and the packs the realm serves."""
