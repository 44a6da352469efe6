ardour {
	["type"]    = "dsp",
	name        = "Kestrova Test Key",
	category    = "Utility",
	license     = "MIT",
	author      = "Kestrova",
	description = [[For the Ardour side-chain test: a 0.3 s burst (a 200 Hz square wave at 0.9, whose magnitude holds the ducker at 0.9) from 0.45 s on the timeline while the transport rolls, to key the ducker; silence elsewhere and while stopped.]]
}

function dsp_ioconfig ()
	return { { audio_in = 2, audio_out = 2 } }
end

function dsp_run (ins, outs, n_samples)
	local rolling = Session:transport_rolling ()
	local position = Session:transport_sample ()
	local rate = Session:nominal_sample_rate ()
	local first = math.floor (rate * 0.45)
	local length = math.floor (rate * 0.3)
	for c = 1, #outs do
		local out = outs[c]:array ()
		for s = 1, n_samples do
			local k = position + s - 1 - first
			if rolling and k >= 0 and k < length then
				out[s] = (math.floor (k * 400 / rate) % 2 == 0) and 0.9 or -0.9
			else
				out[s] = 0
			end
		end
	end
end
