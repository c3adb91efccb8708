"""Model files: each model issue adds its writers and files here."""
