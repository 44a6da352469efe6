ardour {
	["type"]    = "dsp",
	name        = "Kestrova Test Burst",
	category    = "Utility",
	license     = "MIT",
	author      = "Kestrova",
	description = [[For the Ardour host test: a 10 ms burst (a 1 kHz cosine, so its first sample is loud) at 0.25 s on the timeline while the transport rolls; silence elsewhere and while stopped.]]
}

function dsp_ioconfig ()
	return { { audio_in = 2, audio_out = 2 } }
end

function dsp_run (ins, outs, n_samples)
	local rolling = Session:transport_rolling ()
	local position = Session:transport_sample ()
	local rate = Session:nominal_sample_rate ()
	local first = math.floor (rate / 4)
	local length = math.floor (rate / 100)
	for c = 1, #outs do
		local out = outs[c]:array ()
		for s = 1, n_samples do
			local k = position + s - 1 - first
			if rolling and k >= 0 and k < length then
				out[s] = 0.5 * math.cos (2 * math.pi * 1000 * k / rate)
			else
				out[s] = 0
			end
		end
	end
end
