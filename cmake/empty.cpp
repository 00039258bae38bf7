// placeholder for a folder whose classes come in later
