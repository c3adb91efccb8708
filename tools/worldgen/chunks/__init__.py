"""One module per chunk kind: the writers of its forms."""
