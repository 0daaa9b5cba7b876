# SPDX-License-Identifier: MIT
"""make check's stages, one function each, in the order of their numbers."""
